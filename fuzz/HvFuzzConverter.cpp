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

// Reads the name of the tag that starts at report[at] ("<name>" or "</name>") and moves at past it.
std::string ReadTag(const std::string& report, std::size_t& at, bool& closing)
{
  const std::size_t end = report.find('>', at);
  if (report[at] != '<' || end == std::string::npos)
    HvFuzz::Broken("report text outside an element at " + std::to_string(at));
  closing = report.compare(at, 2, "</") == 0;
  std::string name = report.substr(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1));
  if (name.empty() || name.find_first_of("<&/ \t\n\r\"") != std::string::npos)
    HvFuzz::Broken("report element with a bad name: " + name);
  at = end + 1;
  return name;
}

// The report is the XML declaration, then elements that hold either elements or character
// data (well-formed whatever the input carried into it), nested properly; the status element
// holds the expected status.
void CheckReport(const std::string& report, const std::string& status)
{
  const std::string declaration = "<?xml version=\"1.0\"?>\n";
  if (report.compare(0, declaration.size(), declaration) != 0)
    HvFuzz::Broken("report without its XML declaration");
  std::vector<std::string> open;
  int statuses = 0;
  std::size_t at = declaration.size();
  const auto skipBlanks = [&] {
    while (at < report.size() && (report[at] == ' ' || report[at] == '\n'))
      ++at;
  };
  skipBlanks();
  do
  {
    bool closing = false;
    const std::string name = ReadTag(report, at, closing);
    if (closing)
    {
      if (open.empty() || open.back() != name)
        HvFuzz::Broken("report element closed out of order: " + name);
      open.pop_back();
    }
    else
    {
      const std::size_t next = report.find('<', at);
      if (next == std::string::npos)
        HvFuzz::Broken("report element without its closing tag: " + name);
      const std::string text = report.substr(at, next - at);
      if (report.compare(next, name.size() + 3, "</" + name + ">") == 0)
      {
        // A value: character data right up to its own closing tag.
        HvFuzz::CheckXmlCharacterData(text, "report element " + name);
        at = next + name.size() + 3;
        if (name == HvStc_k_statusTag)
        {
          ++statuses;
          if (text != status)
            HvFuzz::Broken("report status " + text + " where " + status + " was expected");
        }
      }
      else if (text.find_first_not_of(" \n") == std::string::npos)
      {
        open.push_back(name);
        at = next;
      }
      else
      {
        HvFuzz::Broken("report element with both text and elements: " + name);
      }
    }
    skipBlanks();
  } while (!open.empty() && at < report.size());
  if (!open.empty() || at != report.size())
    HvFuzz::Broken("report with unclosed elements or text after its root");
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
  struct stat output{};
  if (converted && (stat(setup.output.c_str(), &output) != 0 || output.st_size == 0))
    HvFuzz::Broken("a conversion reported as done without an output file");
  return 0;
}
