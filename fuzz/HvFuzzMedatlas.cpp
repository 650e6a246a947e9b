// The MEDATLAS time-series file: any content is checked against the layout and read, each by
// an object of its own as the converter does. Every outcome is a result or HvStc_e_Error; the
// profiles read, also those of a failed read, are taken and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HvDatProfile.h"
#include "HvDatTechFileData.h"
#include "HvDfaMedatlasTimeSeriesLevelFile.h"
#include "HvFuzzSupport.h"
#include "HvStcError.h"

namespace
{
void Check(const std::string& path)
{
  HvDfaMedatlasTimeSeriesLevelFile file("");
  file.SetFileName(path);
  file.Open(HvDfaAsciiLineFile_e_read);
  std::vector<std::string> deviations;
  try
  {
    file.CheckContent(deviations);
  }
  catch (HvStc_e_Error)
  {
  }
  for (const std::string& deviation : deviations)
  {
    if (deviation.empty())
      HvFuzz::Broken("an empty deviation text");
    HvFuzz::Trace("deviation: " + deviation);
  }
  file.Close();
}

void Read(const std::string& path)
{
  HvDfaMedatlasTimeSeriesLevelFile file("");
  file.SetFileName(path);
  file.Open(HvDfaAsciiLineFile_e_read);
  bool read = true;
  try
  {
    file.ReadContent();
  }
  catch (HvStc_e_Error)
  {
    read = false;
  }
  file.Close();
  std::vector<HvDatProfile*> profiles;
  file.GetProfiles(profiles);
  HvDatTechFileData data;
  file.GetTechFileData(data);
  HvFuzz::CheckDistinctDateTimes(profiles);
  HvFuzz::Trace(std::string(read ? "read: " : "failed read: ") + std::to_string(profiles.size()) + " profiles");
  if (read)
    for (const HvDatProfile* profile : profiles)
      for (int i = 0; i < profile->GetRecordCount(); ++i)
        if (profile->GetRecord(i)->GetMeasureCount() == 0)
          HvFuzz::Broken("a record without measures");
  HvFuzz::DeleteProfiles(profiles);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HvFuzz::Initialize();
  HvFuzz::ResetServices();
  const std::string path = HvFuzz::WriteInput("medatlas.txt", data, size);
  Check(path);
  Read(path);
  return 0;
}
