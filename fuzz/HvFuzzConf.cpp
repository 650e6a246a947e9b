// The global configuration: any file named by HALVENOR_CONF (with the file its INCLUDE block
// names, relative to the scratch folder) is read and every kind of lookup is made on it.
// Every outcome is a value, a bad object or HvStc_e_Error; anything else ends the process.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HvFuzzSupport.h"
#include "HvStcError.h"
#include "HvStcFileConf.h"

namespace
{
// The file that an INCLUDE block of the seeds names.
constexpr char k_includedName[] = "included.conf";
constexpr char k_included[] = "# included\nHV_LANG {fr}\nTABLES { T {a;b;c;d\ne;f;g;h} }\n";

void Lookup(const std::function<void()>& lookup)
{
  try
  {
    lookup();
  }
  catch (HvStc_e_Error)
  {
  }
}

// Runs body in the scratch folder, where a relative INCLUDE path is taken from, and comes back
// (libFuzzer reads its inputs by relative paths).
template <class F>
void InScratchDir(F&& body)
{
  static bool prepared = false;
  if (!prepared)
  {
    prepared = true;
    HvFuzz::WriteInput(k_includedName, k_included);
  }
  const int back = open(".", O_RDONLY | O_DIRECTORY);
  if (back < 0 || chdir(HvFuzz::ScratchDir().c_str()) != 0)
    HvFuzz::Broken("cannot enter the scratch folder");
  body();
  if (fchdir(back) != 0)
    HvFuzz::Broken("cannot come back from the scratch folder");
  close(back);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HvFuzz::Initialize();
  HvFuzz::ResetServices();
  const std::string path = HvFuzz::WriteInput("conf", data, size);
  setenv(HvStc_k_env, path.c_str(), 1);

  std::optional<HvStcFileConf> read;
  InScratchDir([&] { read.emplace(); });
  HvStcFileConf& conf = *read;
  if (conf.IsBad() == 1)
    return 0;
  std::vector<std::string> first;
  std::vector<std::string> second;
  Lookup([&] { conf.GetValue("HV_ERROR"); });
  Lookup([&] { conf.GetValue("HV_LANG"); });
  Lookup([&] { conf.GetBlockValue("OCEAN_TIMESERIES_CONVERTER", "LOG"); });
  Lookup([&] { conf.GetBlockValue("OCEAN_TIMESERIES_CONVERTER", "ODV_LEVEL_COLUMN"); });
  Lookup([&] { conf.GetBlockTranscribing("TABLES", "T", "e", 2, '\n', ';'); });
  Lookup([&] { conf.GetBlockTranscribingByKeys("TABLES", "T", "e", "f", "g", '\n', ';'); });
  Lookup([&] { conf.GetBlockConversionLists("TABLES", "T", first, second, 0, 3, '\n', ';'); });
  if (first.size() != second.size())
    HvFuzz::Broken("conversion lists of different lengths");
  return 0;
}
