#ifndef HvDfaOceanSiteFile_h
#define HvDfaOceanSiteFile_h

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "HvDatCode.h"
#include "HvDatDefs.h"
#include "HvDatPlatform.h"
#include "HvDatProfile.h"
#include "HvDatTechDataList.h"
#include "HvDfaNetCdfFile.h"
#include "HvDfaOceanSiteScan.h"
#include "HvDfaTimeRowBuffer.h"
#include "HvPltTime.h"

// Names and values that the writing and the reading of the file share.
inline constexpr int HvDfa_k_referenceYear = 1950; // TIME counts days since 1 January of this year
inline constexpr char HvDfa_k_time[] = "TIME";
inline constexpr char HvDfa_k_timeQc[] = "TIME_QC";
inline constexpr char HvDfa_k_positionQc[] = "POSITION_QC";
inline constexpr char HvDfa_k_qcSuffix[] = "_QC";
inline constexpr char HvDfa_k_standardName[] = "standard_name";
inline constexpr char HvDfa_k_fillValue[] = "_FillValue";
inline constexpr char HvDfa_k_validMin[] = "valid_min";
inline constexpr char HvDfa_k_validMax[] = "valid_max";

// The OceanSITES NetCDF file. Written in this order: Open (mode "Replace", or "New" as the
// converter opens its temporary file, which nothing else may stand at), SetConfig, Init once with
// the whole profile list, SetProfile for each profile at its position in the list, then
// GetGf3Codes and GetConfig, and Close.
//
// Layout: dimensions TIME (unlimited, one index per profile), DEPTH, LATITUDE, LONGITUDE and
// POSITION; coordinate variables with their quality bytes; per parameter code P a float variable
// P (TIME, DEPTH) with P_QC (quality bytes) and P_DM (processing mode characters); the global
// attributes from the configuration and computed at write time. When the records' depths make no
// DEPTH axis, LEVEL (a record's place in its profile) stands for DEPTH, the file has no DEPTH
// variable, and the DEPH variable gives each value's depth.
class HvDfaOceanSiteFile : public HvDfaNetCdfFile
{
public:
  HvDfaOceanSiteFile();
  ~HvDfaOceanSiteFile() override;

  // The attributes that a parameter variable takes from the configuration (key: the code in lower
  // case, a dot and the name), in the file's order.
  static std::vector<std::string> ParameterAttributeNames();

  // Opens through the NetCDF layer, then keeps the name (the source of the attribute id).
  virtual void Open(const std::string& name, const std::string& mode);
  // The same, the messages of the NetCDF layer naming the file `shown` (HvDfaNetCdfFile::Open).
  void Open(const std::string& name, const std::string& mode, const std::string& shown);
  // For a file written under a temporary name: the name it will be known by takes the place of
  // the opened one as the source of the attribute id. Called after Open, before Init.
  void SetPublishedName(const std::string& name) { fileName = name; }

  // Reading, after Open in mode "Read": the platform code and the
  // OceanSITES platform code, the institution, the size of dimension TIME.
  virtual void GetPlatform(HvDatPlatform& platform);
  virtual void GetInstitution(std::string& institution);
  virtual int GetNumberOfProfiles();
  // A parameter variable of the file as the read side takes it.
  struct VariableDescription
  {
    std::string name;
    std::string standardName;
    std::string code; // the measure code of its standard name; empty: none, the variable is not read
    double fillValue = HvDat_k_undefinedDouble; // its _FillValue read as float; undefined without one
    double validMin = HvDat_k_undefinedDouble;
    double validMax = HvDat_k_undefinedDouble;
  };
  // Appends, in file order, each variable whose standard name the table (standard names, with the
  // code at the same position) holds, the first of each standard name, and the standard names
  // that the table lacks (with a report warning), coordinates aside.
  void GetVariables(const std::vector<std::string>& standardNames, const std::vector<std::string>& codes,
                    std::vector<VariableDescription>& variables, std::vector<std::string>& unlistedNames);
  // Sets and adds on profile what TIME index `index` holds: date and time, position, direction,
  // and one leveled record per level that has a value of one of the variables. Range warnings are
  // appended to warnings, each text once. A variable that the file lacks is reported (103).
  void GetProfile(int index, const std::vector<VariableDescription>& variables, std::vector<std::string>& warnings,
                  HvDatProfile& profile);
  // The same as parallel lists: the names, fill values and ranges of the variables, the table's
  // standard names and codes.
  void GetVariables(std::vector<std::string>& standardNames, std::vector<std::string>& codes,
                    std::vector<std::string>& names, std::vector<std::string>& unlistedNames,
                    std::vector<double>& fillValues, std::vector<double>& validMins, std::vector<double>& validMaxs);
  // Each name's code is the one of its standard name, as the file gives it, in the table.
  void GetProfile(int index, std::vector<std::string>& names, std::vector<std::string>& codes,
                  std::vector<std::string>& standardNames, std::vector<double>& fillValues,
                  std::vector<double>& validMins, std::vector<double>& validMaxs, std::vector<std::string>& warnings,
                  HvDatProfile& profile);

  // The configuration: global-attribute values keyed by attribute name, parameter attributes
  // keyed by the code in lower case, a dot and the attribute name; no dimension level.
  void SetConfig(const HvDatTechDataList& list) { config = list; }
  // After Init also the computed global attributes.
  void GetConfig(HvDatTechDataList& list) const { list = config; }
  // The parameter codes that became variables, in the order of definition.
  void GetGf3Codes(std::vector<std::string>& list) const { list = gf3Codes; }

  // Defines the whole file from the profile list and writes its depth axis.
  void Init(const std::vector<HvDatProfile*>& profiles);
  // Writes the profile's data at TIME index `index`.
  void SetProfile(const HvDatProfile& profile, int index);

  // The steps of Init, each callable alone. Init itself scans the profiles once for both of the
  // next two (HvDfaOceanSiteScan::Scan), with the same results and warnings.
  // The extent of the profiles (HvDfaOceanSiteScan::Extent): date range, position and vertical
  // bounds, largest record count, and the new codes appended to gf3Codes (PRES and DEPH in front).
  void ComputeDistinctDimensionsFromProfiles(const std::vector<HvDatProfile*>& profiles, HvPltTime& first,
                                             HvPltTime& last, double& lonMin, double& lonMax, double& latMin,
                                             double& latMax, double& verticalMin, double& verticalMax, int& levelCount);
  // The depth axis (HvDfaOceanSiteScan::MakeAxis): the distinct depths in increasing order with
  // the quality of their first occurrence, appended; none, with a warning that says why, when the
  // depths make no axis, and a warning for each kind of record the axis leaves out.
  void ComputeDistinctDepthFromProfiles(const std::vector<HvDatProfile*>& profiles, int levelCount,
                                        std::vector<double>& depths, std::vector<char>& qualities);
  // DEPTH is of size levelCount: with a depth axis, give the count of its depths (as Init does).
  // After depths that make no axis (ComputeDistinctDepthFromProfiles, Init), the dimension is
  // LEVEL in its place: a record's place in its profile. So it is, with a warning, when levelCount
  // is short of the axis's depths but holds the records of the fullest profile.
  void InitDimensions(int profileCount, int levelCount);
  // Defines every variable with its attributes and writes the depth axis; more depths than DEPTH
  // holds fail. After depths that make no axis, no DEPTH nor DEPTH_QC.
  void InitVariables(std::vector<double>& depths, std::vector<char>& qualities);
  // Adds the computed global attributes to the configuration.
  void ComputeDynamicAttributes(HvPltTime& first, HvPltTime& last, double& lonMin, double& lonMax, double& latMin,
                                double& latMax, double& verticalMin, double& verticalMax);
  // Writes the global attributes that the configuration holds, in the file's order.
  void InitAttributes();

protected:
  // Writes the values that SetProfile holds back, before Close closes the file.
  void WriteHeldValues() override;

private:
  // The descriptions of the named variables, as the table's standard names and codes give them.
  std::vector<VariableDescription> Describe(const std::vector<std::string>& names,
                                            const std::vector<std::string>& codes,
                                            const std::vector<std::string>& standardNames,
                                            const std::vector<double>& fillValues, const std::vector<double>& validMins,
                                            const std::vector<double>& validMaxs) const;
  // What the reading takes once per file opened: the profiles' positions (variables of their own
  // dimension, before the records), the levels and a depth variable by level; read at the first
  // profile's read, forgotten at Open, Init and Close.
  struct FileRows;
  FileRows& Rows();
  FileRows& ReadPositions();
  FileRows& ReadLevels();
  void ReadProfile(long index, const std::vector<VariableDescription>& variables, std::vector<std::string>& warnings,
                   HvDatProfile& profile);
  // The whole scan: Extent, its codes appended to gf3Codes, then the depth axis when they hold DEPH.
  HvDfaOceanSiteScan::Result Scan(const std::vector<HvDatProfile*>& profiles);
  // SetProfile places each record's cells at the index of its depth on this axis, whose first
  // depth stands at firstIndex of DEPTH, and leaves out the records it has no place for; after
  // depths that make no axis, at the record's place in its profile, LEVEL standing for DEPTH.
  void PlaceByDepthAxis(const HvDfaOceanSiteScan::Axis& axis, long firstIndex);
  // Steps that gave DEPTH too few places for the axis but enough for each record's place in its
  // profile: a warning (6649), the records keep their places, and the file has LEVEL for DEPTH.
  void PlaceByRecordPlace(int levelCount);
  // The depths make no axis: a warning that says why; the file goes on without the axis.
  static void WarnAxisFallback(const HvDfaOceanSiteScan::Axis& axis);
  // The records that a kept axis leaves out, each kind with a warning naming its first line.
  static void WarnLeftOut(const HvDfaOceanSiteScan::Axis& axis);
  // A warning for depths outside DEPTH's valid range, naming the first by line.
  static void WarnDepthsOutsideRange(const std::vector<HvDatProfile*>& profiles,
                                     const HvDfaOceanSiteScan::Range& vertical);
  // No column of the cell writer.
  static constexpr int k_noColumn = -1; // no-mutate: any negative number is no column
  // The cell writer's columns of one parameter code's variables; P_QC and P_DM may be missing.
  struct Columns
  {
    HvDatCode code;
    int value = k_noColumn;
    int quality = k_noColumn;
    int mode = k_noColumn;
    // Where the writer holds them along TIME, all of one width, for the cells of a row
    // (HvDfaTimeRowBuffer::PutInRow); width 0 when they are not held so.
    long width = 0;
    int valuePlace = -1;
    int qualityPlace = -1;
    int modePlace = -1;
  };
  // The cell writer's columns of the coordinate variables.
  struct Coordinates
  {
    int time = k_noColumn;
    int timeQuality = k_noColumn;
    int latitude = k_noColumn;
    int longitude = k_noColumn;
    int positionQuality = k_noColumn;
    HvPltTime reference; // the TIME origin, in the process-wide zone
  };

  // A warning for each parameter with values outside the valid_min and valid_max that the
  // configuration gives it, which readers mask: the range, the first such value by line, the count.
  // The records that the depth axis leaves out are not written, so not counted (after PlaceByDepthAxis).
  void WarnValuesOutsideValidRange(const std::vector<HvDatProfile*>& profiles) const;
  // A warning for the earliest date before TIME's valid range and one for the latest after it.
  void WarnDatesOutsideTimeRange(const std::vector<HvDatProfile*>& profiles,
                                 const HvDfaOceanSiteScan::Result& scan) const;
  void DefineParameter(const std::string& code);
  // DEPTH and DEPTH_QC, with the depth axis's values; more depths than DEPTH holds fail.
  void DefineDepthAxis(const std::vector<double>& depths, const std::vector<char>& qualities);
  // The second dimension of the grid variables: DEPTH, or LEVEL when the depths make no axis.
  const char* LevelDimension() const;
  void ForgetVariables();
  // The writer of SetProfile's cells, which holds them back for a window of TIME indices; made,
  // with the columns of the coordinates and of the scanned codes, at the first use after Open or
  // Init.
  HvDfaTimeRowBuffer& Cells();
  // The variables of a measure code, named at the first use (NameColumns); no variable: message 6607.
  const Columns& GetColumns(const HvDatCode& code)
  {
    const size_t number = static_cast<size_t>(code.Number());
    return number < columns.size() && columns[number].code == code ? columns[number] : NameColumns(code);
  }
  const Columns& NameColumns(const HvDatCode& code);
  // The places of a code's columns held along TIME, when all of them are held so with one width.
  static void ResolveRow(HvDfaTimeRowBuffer& writer, Columns& columns);
  // The DEPTH index of a record: the place of its own depth in a kept depth axis, else its
  // position in the profile.
  long DepthIndex(const HvDatRecord& record, long position);
  // The cells of one measure: the value when defined, the quality when defined, the processing mode.
  void SetMeasure(HvDfaTimeRowBuffer& writer, const HvDatMeasure& measure, long i, long level);
  // The same into the window's row of index i (HvDfaTimeRowBuffer::RowOf), -1 when it does not hold
  // i; the row again after the cells, which a cell put through the writer may move. touched: the
  // row took cells (HvDfaTimeRowBuffer::TouchRow).
  void SetMeasure(HvDfaTimeRowBuffer& writer, const HvDatMeasure& measure, long i, long level, long& row,
                  bool& touched);

  std::string fileName;
  std::string openedName; // the path given to Open: where the file is written
  HvDatTechDataList config;
  std::vector<std::string> gf3Codes;

  Coordinates coordinates;
  std::vector<Columns> columns; // by code number
  std::unordered_map<double, long, HvDfaOceanSiteScan::DepthHash>
      depthIndex;                                 // empty when the depth axis was not written
  std::unordered_set<const HvDatRecord*> leftOut; // the records that the depth axis has no place for
  // By position in the profile: the depth last looked up there and its DEPTH index (a depth that
  // is not equal to itself, as the empty slots hold, is always looked up).
  std::vector<std::pair<double, long>> lastDepthIndex;
  // The depths of the last axis made no axis: the grid's second dimension is LEVEL, each record's
  // place in its profile, and the file has no DEPTH.
  bool levelsByPlace = false;
  int axisLevelCount = 0; // the record count of the fullest profile that the last axis was made for
  std::unique_ptr<HvDfaTimeRowBuffer> cells;
  std::unique_ptr<FileRows> fileRows;
};

#endif
