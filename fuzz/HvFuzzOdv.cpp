// The ODV spreadsheet file: any content is read with a fixed set of long names and a level
// column, the run report open for the reader's warnings. Every outcome is a result or
// HvStc_e_Error; the profiles read, also those of a failed read, are taken and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaOdvFile.h"
#include "HvFuzzSupport.h"
#include "HvStcError.h"

namespace
{
const std::vector<std::string> k_longNames = {"Depth", "Temperature", "Salinity", "Pressure", "Oxygen"};
const std::vector<std::string> k_codes = {"deph", "temp", "psal", "pres", "dox1"};
constexpr char k_levelColumn[] = "Depth";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HvFuzz::Initialize();
  HvFuzz::ResetServices();
  HvFuzz::BeginReport();
  const std::string path = HvFuzz::WriteInput("odv.txt", data, size);

  HvDfaOdvFile file("");
  file.SetFileName(path);
  file.Open(HvDfaAsciiLineFile_e_read);
  file.SetLevelColumn(k_levelColumn);
  try
  {
    file.ReadContent(k_longNames, k_codes);
  }
  catch (HvStc_e_Error)
  {
    HvFuzz::Trace("failed read");
  }
  file.Close();
  std::vector<HvDatProfile*> profiles;
  file.GetProfiles(profiles);
  HvDatTechFileData techData;
  file.GetTechFileData(techData);
  HvFuzz::CheckDistinctDateTimes(profiles);
  HvFuzz::Trace(std::to_string(profiles.size()) + " profiles");
  HvFuzz::DeleteProfiles(profiles);
  HvFuzz::EndReport();
  return 0;
}
