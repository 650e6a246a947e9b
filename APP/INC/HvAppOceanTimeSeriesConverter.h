#ifndef HvAppOceanTimeSeriesConverter_h
#define HvAppOceanTimeSeriesConverter_h

#include <string>
#include <vector>

#include "HvAppOutputFile.h"
#include "HvAppProcess.h"
#include "HvDatProfile.h"
#include "HvDatTechDataList.h"
#include "HvDatTechFileData.h"
#include "HvStcAccessFilePara.h"

// Input types of the command line (compared exactly).
inline constexpr char HvApp_k_medatlasFileType[] = "medatlas";
inline constexpr char HvApp_k_odvFileType[] = "odv";
// The one option after the four arguments.
inline constexpr char HvApp_k_noCheckOption[] = "-no_check";

// Keys of the global configuration read by the converter and its start-up.
inline constexpr char HvApp_k_catalogueDirectoryKey[] = "HV_ERROR";
inline constexpr char HvApp_k_catalogueLanguageKey[] = "HV_LANG";
inline constexpr char HvApp_k_reportDirectoryKey[] = "HV_REPORT";
inline constexpr char HvApp_k_converterBlock[] = "OCEAN_TIMESERIES_CONVERTER";
inline constexpr char HvApp_k_logKey[] = "LOG";
inline constexpr char HvApp_k_odvLevelColumnKey[] = "ODV_LEVEL_COLUMN";

// Keys of the per-run parameter file that the converter itself reads.
inline constexpr char HvApp_k_includeKey[] = "include";
inline constexpr char HvApp_k_longNameKey[] = "long_name";

// An entry of a parameter file as read: its flattened key ("temp.units"), its value and where it
// stands.
struct HvAppParameterEntry
{
  std::string key;
  std::string value;
  HvStcEntryPlace place;
};

// The converter: checks the command line, reads the per-run parameter file into a
// configuration of technical data, reads the input (a MEDATLAS time-series file after its
// layout check, or an ODV spreadsheet file) into profiles, writes them as one OceanSITES NetCDF
// file and fills the run report. The profiles that the readers build are held here and never
// deleted: they live until the process ends.
class HvAppOceanTimeSeriesConverter : public HvAppProcess
{
public:
  HvAppOceanTimeSeriesConverter();
  ~HvAppOceanTimeSeriesConverter() override;

  // Begins the report, checks the command line, runs the frame and puts the new file in place of
  // the output. After any failure the report carries status "ko" and is ended, the output path is
  // as it was, and HvStc_e_Error leaves.
  void Run(int argc, char** argv);

  void Initialize() override;
  void Compute() override;
  void Finish() override;

  // Reads the run's parameter file (the first argument), not the global configuration.
  void ReadConfigurationFile();
  void CheckMedatlasFile();
  void ReadMedatlasFile();
  void ReadOdvFile();
  void WriteNetcdfFile();

private:
  // Flattens one parameter text, read from file, into the configuration (later keys win), and
  // warns of the words that the text holds outside its blocks; gives its entries, in text order.
  // A text without entries, and a block named otherwise than in lower case, fail.
  std::vector<HvAppParameterEntry> AddParameters(const HvStcAccessFilePara& parameters, const std::string& file);
  // An empty regular file as the input fails, naming it.
  void CheckInputNotEmpty() const;
  // Checks the output path (HvAppOutputFile::Check) with the run's files and folders.
  void CheckOutputFile();
  // The files that the output must not replace, each with the number of its refusal: the run's
  // input, parameter file and the file that one includes, the log, the global configuration, the
  // message catalogues and the program itself.
  std::vector<HvAppOutputFile::Kept> FilesNotToReplace() const;
  // The folders in which the output must not be written: the message catalogues'.
  std::vector<HvAppOutputFile::Kept> FoldersNotToReplace() const;
  // The one point where the run succeeds: the new file takes the output's place.
  void Commit();

  std::string configurationFileName; // the run's parameter file
  std::string includeFileName; // the file that the parameter file includes, empty when none
  std::string inputFileName;
  std::string outputFileName;
  int noCheck;
  std::string fileType;
  std::string odvLevelColumn;
  HvDatTechDataList configuration;
  std::vector<std::string> writtenCodes;
  std::vector<HvDatProfile*> profiles;
  HvDatTechFileData fileData;
  HvAppOutputFile outputFile; // the output path and the temporary file written for it
};

#endif
