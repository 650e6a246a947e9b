// Reads an OceanSITES file back with the converter's reader, as a program built on the library
// would, and prints what it read and how long it took. Not a test: bench/read-back runs it on
// outputs of growing sizes to show how the read's time grows with the file.
//
//   hv-read-back FILE [--no-depth]
//
// The table of standard names holds the benchmark's parameters (depth, sea water temperature,
// salinity, pressure) with their codes, depth with the code 9, so that depths are read from the
// depth variable; with --no-depth, depth has no code and no measure is read from it. Prints one
// line:
//   profiles P records R measures M checksum C seconds S
// where the checksum sums every measure's value, level and quality, so two builds that read the
// same profiles, records and measures print the same first eight fields. The reader's messages
// take their texts from the catalogues of the global configuration that HALVENOR_CONF names.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HvAppOceanTimeSeriesConverter.h"
#include "HvDatDefs.h"
#include "HvDatGF3Codes.h"
#include "HvDatLeveledRecord.h"
#include "HvDatPhysicalParameterCodes.h"
#include "HvDatProfile.h"
#include "HvDfaNetCdfCore.h"
#include "HvDfaOceanSiteFile.h"
#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcFileConf.h"

namespace
{
struct Totals
{
  long records = 0;
  long measures = 0;
  double checksum = 0.0;
};

void Count(const HvDatProfile& profile, Totals& totals)
{
  for (int j = 0; j < profile.GetRecordCount(); ++j)
  {
    const HvDatRecord& record = *profile.GetRecord(j);
    ++totals.records;
    totals.checksum += static_cast<const HvDatLeveledRecord&>(record).GetLevel();
    for (const HvDatMeasure& measure : record.Measures())
    {
      ++totals.measures;
      totals.checksum += measure.GetValue() + static_cast<unsigned char>(measure.GetQuality());
    }
  }
}
} // namespace

int main(int argc, char** argv)
{
  const bool withDepth = !(argc == 3 && std::strcmp(argv[2], "--no-depth") == 0);
  if (argc < 2 || argc > 3 || (argc == 3 && withDepth))
  {
    std::fprintf(stderr, "usage: %s FILE [--no-depth]\n", argv[0]);
    return 2;
  }
  // Depth stays in the table without a code: a standard name that the table lacks would be a
  // warning of the run report, which this program has not.
  const std::vector<std::string> standardNames = {"sea_water_temperature", "sea_water_practical_salinity",
                                                  "sea_water_pressure", "depth"};
  const std::vector<std::string> codes = {HvDat_k_GF3Temperature, HvDat_k_GF3Salinity, HvDat_k_GF3Pressure,
                                          withDepth ? HvDat_k_ppDepth : ""};
  // The converter's message catalogues, for the texts of the reader's messages.
  HvStcFileConf configuration;
  if (configuration.IsBad() == 0)
    HvStc_g_catManager.Initialize(configuration.GetValue(HvApp_k_catalogueDirectoryKey),
                                  configuration.GetValue(HvApp_k_catalogueLanguageKey));
  const auto start = std::chrono::steady_clock::now();
  Totals totals;
  int count = 0;
  try
  {
    HvDfaOceanSiteFile file;
    file.Open(argv[1], HvDfa_k_read);
    count = file.GetNumberOfProfiles();
    std::vector<HvDfaOceanSiteFile::VariableDescription> variables;
    std::vector<std::string> unlisted;
    file.GetVariables(standardNames, codes, variables, unlisted);
    std::vector<std::string> warnings;
    for (int i = 0; i < count; ++i)
    {
      HvDatProfile profile;
      file.GetProfile(i, variables, warnings, profile);
      Count(profile, totals);
      profile.DeleteAllRecords();
    }
    file.Close();
  }
  catch (HvStc_e_Error)
  {
    std::fprintf(stderr, "%s: reading %s failed (the messages above say why)\n", argv[0], argv[1]);
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("profiles %d records %ld measures %ld checksum %.6f seconds %.3f\n", count, totals.records,
              totals.measures, totals.checksum, seconds);
  return 0;
}
