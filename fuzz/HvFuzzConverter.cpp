// The whole converter in-process on any MEDATLAS or ODV input (the type is fixed at build time
// by HV_FUZZ_INPUT_TYPE), with a global configuration and a parameter file of its own. Every
// run must end on one of the two roads: no exception and a report with status "ok" and an
// output file, or HvStc_e_Error and a report with status "ko". The report must be well-formed
// whatever the input carried into it. The converter keeps the profiles it reads until the
// process ends (fuzz/lsan.supp tells LeakSanitizer so).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HvAppOceanTimeSeriesConverter.h"
#include "HvFuzzSupport.h"
#include "HvStcError.h"
#include "HvStcFileConf.h"
#include "HvStcReport.h"
#include "HvTestReport.h"

namespace
{
constexpr char k_inputType[] = HV_FUZZ_INPUT_TYPE;

// Variable attributes of the parameters that the seeds hold; each long name is also the name of
// an ODV column.
constexpr char k_parameters[] =
    "# Parameter file of the fuzz runs\n"
    "title {Fuzz run}\n"
    "site_code {FUZZ}\n"
    "data_mode {R}\n"
    "temp {\n long_name {Temperature}\n standard_name {sea_water_temperature}\n units {degree_Celsius}\n"
    " _FillValue {99999}\n}\n"
    "psal { long_name {Salinity} standard_name {sea_water_practical_salinity} units {psu} _FillValue {99999} }\n"
    "pres { long_name {Pressure} units {decibar} _FillValue {99999} }\n"
    "deph { long_name {Depth} standard_name {depth} units {meters} _FillValue {99999} }\n"
    "dox1 { long_name {Oxygen} units {ml/l} }\n";

struct Setup
{
  std::string reports;
  std::string parameters;
  std::string output;
};

const Setup& Prepare()
{
  static const Setup setup = [] {
    Setup made;
    const std::string& dir = HvFuzz::ScratchDir();
    made.reports = dir + "/reports";
    std::filesystem::create_directory(made.reports);
    made.parameters = HvFuzz::WriteInput("fuzz.par", k_parameters);
    made.output = dir + "/output.nc";
    const std::string configuration = HvFuzz::WriteInput(
        "converter.conf", std::string("HV_ERROR {") + HV_FUZZ_CATALOGUE_DIR + "}\nHV_LANG {en}\nHV_REPORT {" +
                              made.reports + "}\nOCEAN_TIMESERIES_CONVERTER {\nLOG {/dev/null}\n" +
                              "ODV_LEVEL_COLUMN {Depth}\n}\n");
    // The ODV input reads its level column from the global configuration.
    setenv(HvStc_k_env, configuration.c_str(), 1);
    return made;
  }();
  return setup;
}

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The report is well-formed whatever the input carried into it, each value valid character data,
// and it holds one status, the expected one.
void CheckReport(const std::string& text, const std::string& status)
{
  const HvTest::ReportText report = HvTest::ParseReport(text);
  if (!report.problem.empty())
    HvFuzz::Broken("report: " + report.problem);
  int statuses = 0;
  for (const std::string& element : report.elements)
  {
    const std::size_t equals = element.find('=');
    if (equals == std::string::npos)
      continue;
    const std::string name = element.substr(0, equals);
    const std::string value = element.substr(equals + 1);
    HvFuzz::CheckXmlCharacterData(value, "report element " + name);
    if (name != HvStc_k_statusTag)
      continue;
    ++statuses;
    if (value != status)
      HvFuzz::Broken("report status " + value + " where " + status + " was expected");
  }
  if (statuses != 1)
    HvFuzz::Broken("report without exactly one status");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  HvFuzz::Initialize();
  const Setup& setup = Prepare();
  HvFuzz::ResetServices();
  const std::string input = HvFuzz::WriteInput("input.txt", data, size);
  std::remove(setup.output.c_str());
  HvStc_g_report.Initialize(setup.reports, "fuzz");

  std::vector<std::string> args = {"fuzz", setup.parameters, input, k_inputType, setup.output, "-no_check"};
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(&arg[0]);
  bool converted = true;
  {
    HvAppOceanTimeSeriesConverter converter;
    try
    {
      converter.Run(static_cast<int>(argv.size()), argv.data());
    }
    catch (HvStc_e_Error)
    {
      converted = false;
    }
  }
  HvFuzz::Trace(converted ? "converted" : "failed");

  const std::string reportFile = HvStc_g_report.GetFileName();
  HvStc_g_report.Reset();
  CheckReport(ReadFile(reportFile), converted ? HvStc_k_statusOk : HvStc_k_statusNok);
  std::remove(reportFile.c_str());
  struct stat output
  {
  };
  if (converted && (stat(setup.output.c_str(), &output) != 0 || output.st_size == 0))
    HvFuzz::Broken("a conversion reported as done without an output file");
  return 0;
}
