// End-to-end tests: the built program runs in a temporary folder with a global configuration of
// its own that points at the build's compiled catalogues. Each test checks the exit status, the
// run report (standard output equal to the report file, elements in order), the log blocks and,
// for a conversion, the output file through ncdump.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HvStcCatManager.h"
#include "HvStcTools.h"
#include "HvTestSupport.h"

namespace
{
namespace fs = std::filesystem;

const std::string k_program = std::string(HV_TEST_BINARY_DIR) + "/ocean-timeseries-converter";
const std::string k_examples = std::string(HV_TEST_SOURCE_DIR) + "/examples";

struct Outcome
{
  int status = -1; // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// One element of the report: "name" for an opening or closing line, "name=value" for a value.
using Elements = std::vector<std::string>;

std::string Error(int system, int number) { return HvStc_g_catManager.GetError(system, number); }
std::string Info(int system, int number) { return HvStc_g_catManager.GetInfo(system, number); }

class HvAppConverterTest : public testing::Test
{
protected:
  void SetUp() override
  {
    HvTest::ResetServices();
    fs::create_directory(dir.File("reports"));
    fs::create_directory(dir.File("log"));
    WriteConfiguration(dir.File("reports"), dir.File("log/converter.log"));
    for (const char* name : {"medatlas-lion.txt", "medatlas-lion.par", "odv-lion.txt", "odv-lion.par",
                             "oceansites-common.par"})
      fs::copy_file(k_examples + "/" + name, dir.File(name));
  }
  void TearDown() override { HvTest::ResetServices(); }

  void WriteConfiguration(const std::string& reportDir, const std::string& logPath,
                          const std::string& catalogueDir = HvTest::CatalogueDir(), const std::string& language = "en")
  {
    HvTest::WriteFile(dir.File("converter.conf"), "HV_ERROR {" + catalogueDir + "}\nHV_LANG {" + language + "}\n" +
                                                      "HV_REPORT {" + reportDir + "}\n" +
                                                      "OCEAN_TIMESERIES_CONVERTER {\nLOG {" + logPath +
                                                      "}\nODV_LEVEL_COLUMN {Depth}\n}\n");
  }

  // Starts the program in the temporary folder; its standard output and error stream come
  // back through the two descriptors. inChild runs in the new process just before the program.
  pid_t Start(const std::vector<std::string>& args, int& outFd, int& errFd, bool withConfiguration = true,
              const std::function<void()>& inChild = {})
  {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
      throw std::runtime_error("pipe");
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0)
    {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      close(out[0]);
      close(err[0]);
      close(out[1]);
      close(err[1]);
      if (chdir(dir.Path().c_str()) != 0)
        _exit(120);
      if (withConfiguration)
        setenv("HALVENOR_CONF", dir.File("converter.conf").c_str(), 1);
      else
        unsetenv("HALVENOR_CONF");
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(k_program.c_str()));
      for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (inChild)
        inChild();
      execv(k_program.c_str(), argv.data());
      _exit(121);
    }
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return child;
  }

  // Reads both streams to their end and waits for the program (killed after a minute).
  static Outcome Wait(pid_t child, int outFd, int errFd)
  {
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* texts[2] = {&outcome.out, &outcome.err};
    int open = 2;
    while (open > 0)
    {
      if (std::chrono::steady_clock::now() > deadline)
      {
        kill(child, SIGKILL);
        ADD_FAILURE() << "the program did not end";
        break;
      }
      if (poll(fds, 2, 100) <= 0)
        continue;
      for (int i = 0; i < 2; ++i)
      {
        if (fds[i].fd < 0 || fds[i].revents == 0)
          continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0)
        {
          texts[i]->append(buffer, static_cast<std::size_t>(n));
        }
        else
        {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
  }

  Outcome Convert(const std::vector<std::string>& args, bool withConfiguration = true,
                  const std::function<void()>& inChild = {})
  {
    int outFd;
    int errFd;
    const pid_t child = Start(args, outFd, errFd, withConfiguration, inChild);
    return Wait(child, outFd, errFd);
  }

  // No report and no log: a fresh start for the next case of a test.
  void ClearRun() const
  {
    for (const auto& file : ReportFiles())
      fs::remove(file);
    fs::remove(dir.File("log/converter.log"));
    fs::remove(dir.File("out.nc"));
  }

  std::vector<std::string> ReportFiles() const
  {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.File("reports")))
      files.push_back(entry.path().string());
    return files;
  }

  // The one report of the run, checked against standard output, as its elements.
  Elements Report(const Outcome& outcome) const
  {
    const auto files = ReportFiles();
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1)
      return {};
    const std::string text = HvTest::ReadFile(files[0]);
    EXPECT_EQ(outcome.out, text);
    EXPECT_TRUE(std::regex_match(fs::path(files[0]).filename().string(),
                                 std::regex(R"(ocean-timeseries-converter\.\d{17}\.\d+\.xml)")))
        << files[0];
    Elements elements = Parse(text);
    // The three elements of every begun report.
    EXPECT_GE(elements.size(), 3u);
    if (elements.size() >= 3)
    {
      EXPECT_EQ(elements[0], "function=" + Info(1, 16901));
      EXPECT_EQ(elements[1], "comment=" + Info(1, 16902));
      EXPECT_TRUE(std::regex_match(elements[2], std::regex(R"(date=\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
          << elements[2];
      elements.erase(elements.begin(), elements.begin() + 3);
    }
    return elements;
  }

  // The elements of a report text, each line checked: one declaration, one root, element names
  // that are XML names. (By hand: the regular expressions of the library recurse once per
  // character and values may be long.)
  static Elements Parse(const std::string& text)
  {
    std::vector<std::string> lines;
    HvStcTools_Split(text, '\n', lines, 1);
    EXPECT_GE(lines.size(), 3u);
    if (lines.size() < 3)
      return {};
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[1], "<halvenor_function_report>");
    EXPECT_EQ(lines.back(), "</halvenor_function_report>");
    static const std::regex name(R"([A-Za-z_][A-Za-z0-9_.-]*)");
    Elements elements;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i)
    {
      const std::string line = lines[i].substr(std::min(lines[i].find_first_not_of(' '), lines[i].size()));
      const bool closing = line.compare(0, 2, "</") == 0;
      const std::size_t start = closing ? 2 : 1;
      const std::size_t end = line.find('>');
      const std::string tag = end == std::string::npos ? std::string() : line.substr(start, end - start);
      const std::string rest = end == std::string::npos ? std::string() : line.substr(end + 1);
      const std::string close = "</" + tag + ">";
      const bool value = !closing && rest.size() >= close.size() &&
                         rest.compare(rest.size() - close.size(), close.size(), close) == 0;
      if (line.empty() || line[0] != '<' || end == std::string::npos || !(rest.empty() || value) ||
          !std::regex_match(tag, name))
      {
        ADD_FAILURE() << "not a report line: " << lines[i].substr(0, 200);
        continue;
      }
      elements.push_back(value ? tag + "=" + rest.substr(0, rest.size() - close.size()) : tag);
    }
    return elements;
  }

  // The message lines ("00116906 text" followed by the complement) of a text of blocks.
  static std::vector<std::string> Messages(const std::string& blocks)
  {
    std::vector<std::string> messages;
    std::vector<std::string> lines;
    HvStcTools_Split(blocks, '\n', lines, 1);
    for (const auto& line : lines)
      if (line.size() >= 9 && line.find_first_not_of("0123456789") == 8 && line[8] == ' ')
        messages.push_back(line);
    return messages;
  }
  std::vector<std::string> LogMessages() const { return Messages(HvTest::ReadFile(dir.File("log/converter.log"))); }

  static std::string Message(int system, int number, const std::string& complement = "")
  {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d%05d ", system, number);
    return digits + Error(system, number) + complement;
  }

  // The numbers ("00116906") of a list of message lines.
  static std::vector<std::string> Numbers(const std::vector<std::string>& messages)
  {
    std::vector<std::string> numbers;
    for (const auto& m : messages)
      numbers.push_back(m.substr(0, 8));
    return numbers;
  }

  static std::string Run(const std::string& command)
  {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  }

  // The values of one variable as ncdump prints them ("_" for a fill value).
  std::vector<std::string> Values(const std::string& file, const std::string& variable) const
  {
    const std::string text = Run("ncdump -v " + variable + " " + file + " 2>&1");
    const std::size_t start = text.find(" " + variable + " =", text.find("data:"));
    if (start == std::string::npos)
      return {text};
    const std::size_t end = text.find(';', start);
    std::string values = text.substr(start + variable.size() + 3, end - start - variable.size() - 3);
    for (char& c : values)
      if (c == ',' || c == '\n')
        c = ' ';
    std::vector<std::string> tokens;
    HvStcTools_Split(values, ' ', tokens, 1);
    return tokens;
  }

  HvTest::TempDir dir;
};

TEST_F(HvAppConverterTest, MedatlasFileThatChecksCleanIsConverted)
{
  const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Report(outcome), (Elements{"status=ok", "input_type=medatlas", "wmo_platform_code=35MF",
                                       "institution=IFREMER - SISMER", "time_coverage_start=2006-06-01T00:00:00Z",
                                       "time_coverage_end=2006-06-01T03:00:00Z", "profile_count=4",
                                       "parameter=DEPH", "parameter=TEMP", "parameter=PSAL"}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>());

  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  for (const char* expected :
       {"TIME = UNLIMITED ; // (4 currently)", "DEPTH = 2 ;", "LATITUDE = 4 ;", "float TEMP(TIME, DEPTH) ;",
        "TEMP:long_name = \"sea water temperature\" ;", "byte PSAL_QC(TIME, DEPTH) ;", "char DEPH_DM(TIME, DEPTH) ;",
        ":wmo_platform_code = \"35MF\" ;", ":institution = \"IFREMER - SISMER\" ;", ":pi_name = \"Jean DUPONT\" ;",
        ":comment = \"Hand-written example: two sensors of one mooring, four hourly samples.\\n\",",
        ":site_code = \"LION\" ;", ":title = \"LION mooring, example currentmeter time series\" ;",
        ":id = \"out\" ;", ":geospatial_lat_min = \"42.5\" ;", ":geospatial_vertical_max = \"100\" ;",
        ":time_coverage_end = \"2006-06-01T03:00:00Z\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  // The parameter file's value never reaches the output: the input file's does.
  EXPECT_EQ(header.find("wmo_platform_code = \" \""), std::string::npos);

  EXPECT_EQ(Values(dir.File("out.nc"), "DEPTH"), (std::vector<std::string>{"20", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TIME"), (std::vector<std::string>{"20605", "20605.0416666667",
                                                                          "20605.0833333333", "20605.125"}));
  // The 03:00 temperature at 20 m is the default value: missing, neither value nor flag.
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP"),
            (std::vector<std::string>{"13.21", "13.05", "13.25", "13.06", "13.19", "13.04", "_", "13.045"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP_QC"), (std::vector<std::string>{"1", "1", "1", "1", "4", "1", "_", "2"}));
}

TEST_F(HvAppConverterTest, MedatlasLayoutDeviationsFailTheRunUnlessLetThrough)
{
  std::string text = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  text.replace(text.find("Project="), 8, "Projekt=");
  text.replace(text.find("Availability=P"), 14, "Availability=X");
  HvTest::WriteFile(dir.File("deviant.txt"), text);
  const auto line = [](const std::string& number) {
    return HvStcTools_ReplaceAll(Info(6, 10601), "#LINENUMBER#", number);
  };
  const std::string deviation = Info(1, 16917) + "=";
  const Elements deviations = {deviation + line("4") + Info(6, 10605) + "Project=",
                               deviation + line("5") + Info(6, 10606) + "X"};

  const auto failed = Convert({"medatlas-lion.par", "deviant.txt", "medatlas", "out.nc"});
  EXPECT_EQ(failed.status, 255);
  Elements expected = {"error=" + Error(1, 16914)};
  expected.insert(expected.end(), deviations.begin(), deviations.end());
  expected.push_back("status=ko");
  EXPECT_EQ(Report(failed), expected);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16914), Message(1, 16915), Message(1, 16911),
                                                     Message(1, 16909)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));

  // Let through (the option may be given twice): a warning, the deviations, a normal run.
  fs::remove(ReportFiles()[0]);
  const auto through = Convert({"medatlas-lion.par", "deviant.txt", "medatlas", "out.nc", "-no_check", "-no_check"});
  EXPECT_EQ(through.status, 0) << through.err;
  const Elements report = Report(through);
  ASSERT_GE(report.size(), 4u);
  EXPECT_EQ(report[0], "warning=" + Info(1, 16918));
  EXPECT_EQ(Elements(report.begin() + 1, report.begin() + 3), deviations);
  EXPECT_EQ(report[3], "status=ok");
  EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("TIME = UNLIMITED ; // (4 currently)"), std::string::npos);
}

TEST_F(HvAppConverterTest, OdvFileIsConverted)
{
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "odv.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The ODV file has no institution: a single blank stands for it.
  EXPECT_EQ(Report(outcome), (Elements{"status=ok", "input_type=odv", "wmo_platform_code=35MF", "institution= ",
                                       "time_coverage_start=2006-06-01T00:00:00Z",
                                       "time_coverage_end=2006-06-01T02:00:00Z", "profile_count=3",
                                       "parameter=DEPH", "parameter=TEMP", "parameter=PSAL"}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>());
  const std::string header = Run("ncdump -h " + dir.File("odv.nc"));
  for (const char* expected : {"TIME = UNLIMITED ; // (3 currently)", "DEPTH = 2 ;", ":institution = \" \" ;",
                               "TEMP:long_name = \"Temperature\" ;", ":id = \"odv\" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  EXPECT_EQ(Values(dir.File("odv.nc"), "TEMP"),
            (std::vector<std::string>{"13.21", "13.05", "13.25", "13.06", "13.19", "_"}));
}

TEST_F(HvAppConverterTest, IncludeFileIsReadBesideTheParameterFileAndInputKeysWin)
{
  fs::create_directory(dir.File("params"));
  std::string parameters = HvTest::ReadFile(dir.File("odv-lion.par"));
  parameters.replace(parameters.find("include {oceansites-common.par}"), 31, "include {more.par}");
  HvTest::WriteFile(dir.File("params/run.par"),
                    parameters + "wmo_platform_code {FROM PARAMETERS}\ninstitution {FROM PARAMETERS}\n");
  HvTest::WriteFile(dir.File("params/more.par"),
                    HvTest::ReadFile(dir.File("oceansites-common.par")) + "title {included title}\n");
  const auto outcome = Convert({"params/run.par", "odv-lion.txt", "odv", "odv.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string header = Run("ncdump -h " + dir.File("odv.nc"));
  for (const char* expected :
       {":title = \"included title\" ;", ":wmo_platform_code = \"35MF\" ;", ":institution = \" \" ;"})
    EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;
  EXPECT_EQ(header.find("FROM PARAMETERS"), std::string::npos);
}

TEST_F(HvAppConverterTest, InputWithoutProfilesFailsTheRun)
{
  // Header lines only: the layout check passes and the reading finds no series.
  std::string medatlas = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  std::size_t end = 0;
  for (int i = 0; i < 5; ++i)
    end = medatlas.find('\n', end) + 1;
  HvTest::WriteFile(dir.File("header.txt"), medatlas.substr(0, end));
  // A title line without data lines and without a final line feed.
  const std::string odv = HvTest::ReadFile(dir.File("odv-lion.txt"));
  const std::size_t title = odv.find("Cruise;");
  HvTest::WriteFile(dir.File("title.txt"), odv.substr(0, odv.find('\n', title)));

  const struct
  {
    std::vector<std::string> args;
    int context;
  } cases[] = {
      {{"medatlas-lion.par", "header.txt", "medatlas", "out.nc"}, 16917},
      {{"odv-lion.par", "title.txt", "odv", "out.nc"}, 16919},
  };
  for (const auto& c : cases)
  {
    for (const auto& file : ReportFiles())
      fs::remove(file);
    fs::remove(dir.File("log/converter.log"));
    const auto outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, 255) << c.context;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16916), "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16916), Message(1, c.context),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

TEST_F(HvAppConverterTest, CommandLineErrorsEndTheRunWithStatusKo)
{
  const struct
  {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, Message(1, 16906)},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas"}, Message(1, 16906)},
      // "-BI" is the build identifier only when it stands alone and in capitals.
      {{"-BI", "x"}, Message(1, 16906)},
      {{"-bi"}, Message(1, 16906)},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", "-NO_CHECK"}, Message(1, 16907, "-NO_CHECK")},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", "-no_check", "-no_check2"},
       Message(1, 16907, "-no_check2")},
      // The type is tested after the options.
      {{"medatlas-lion.par", "medatlas-lion.txt", "MEDATLAS", "out.nc"}, Message(1, 16908, "MEDATLAS")},
      {{"medatlas-lion.par", "medatlas-lion.txt", "Odv", "out.nc", "-no_check"}, Message(1, 16908, "Odv")},
  };
  for (const auto& c : cases)
  {
    for (const auto& file : ReportFiles())
      fs::remove(file);
    fs::remove(dir.File("log/converter.log"));
    const auto outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, 255) << c.message;
    EXPECT_EQ(outcome.err, "") << c.message;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + c.message.substr(9), "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{c.message, Message(1, 16909)}));
    // No system call failed: what libraries probe while loading and the stream library's look at
    // standard output leave no "Errno" line.
    EXPECT_EQ(HvTest::ReadFile(dir.File("log/converter.log")).find("Errno"), std::string::npos) << c.message;
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

TEST_F(HvAppConverterTest, BuildIdentifierIsPrintedEvenWithoutConfiguration)
{
  const auto outcome = Convert({"-BI"}, false);
  EXPECT_EQ(outcome.status, 0);
  // ISO 8859-1: the accented letters of the French month names are single bytes.
  static const std::regex form("Last build : (lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche), [1-9][0-9]? "
                               "(janvier|f\xe9vrier|mars|avril|mai|juin|juillet|ao\xfbt|septembre|octobre|novembre|"
                               "d\xe9" "cembre) [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-6][0-9] MET on [^\n]+\n");
  EXPECT_TRUE(std::regex_match(outcome.out, form)) << outcome.out;
  // The configuration's own failure comes first, on the error stream.
  EXPECT_EQ(Numbers(Messages(outcome.err)), (std::vector<std::string>{"00400101"})) << outcome.err;
  EXPECT_TRUE(ReportFiles().empty());
}

TEST_F(HvAppConverterTest, StartUpFailuresGoToTheErrorStreamOrTheLogWithoutAReport)
{
  // No configuration: its message, the fixed line, then the start-up failure; no log, no report.
  const auto unset = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, false);
  EXPECT_EQ(unset.status, 255);
  EXPECT_EQ(unset.out, "");
  EXPECT_NE(unset.err.find("[HvAppOceanTimeSeriesConverterMain 1.1 128] Can't access configuration file\n"),
            std::string::npos)
      << unset.err;
  // The catalogues are not read yet: the messages have no text.
  EXPECT_EQ(Messages(unset.err), (std::vector<std::string>{"00400101 ", "00116903 "})) << unset.err;
  EXPECT_FALSE(fs::exists(dir.File("log/converter.log")));

  // A log file in a missing folder: everything on the error stream.
  const std::string missingLog = dir.File("nolog/converter.log");
  WriteConfiguration(dir.File("reports"), missingLog);
  const auto noLog = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(noLog.status, 255);
  EXPECT_EQ(noLog.out, "");
  EXPECT_EQ(Messages(noLog.err), (std::vector<std::string>{Message(4, 301, missingLog), Message(4, 302),
                                                          Message(1, 16901), Message(1, 16903)}));

  // A missing report folder: the report's messages and the start-up failure in the log.
  WriteConfiguration(dir.File("noreports"), dir.File("log/converter.log"));
  const auto noReport = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(noReport.status, 255);
  EXPECT_EQ(noReport.out, "");
  EXPECT_EQ(noReport.err, "");
  const auto logged = LogMessages();
  EXPECT_EQ(Numbers(logged), (std::vector<std::string>{"00401103", "00401104", "00116903"}));
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0].rfind(Message(4, 1103, dir.File("noreports/ocean-timeseries-converter.")), 0), 0u)
      << logged[0];

  EXPECT_TRUE(ReportFiles().empty());
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
}

TEST_F(HvAppConverterTest, UnreadableParameterFileAndUnwritableOutputFailTheRun)
{
  const auto noParameters = Convert({"missing.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(noParameters.status, 255);
  const auto parameterMessages = LogMessages();
  ASSERT_GE(parameterMessages.size(), 4u);
  EXPECT_EQ(parameterMessages[0], Message(4, 205, "missing.par"));
  EXPECT_EQ(Numbers({parameterMessages.end() - 3, parameterMessages.end()}),
            (std::vector<std::string>{"00116913", "00116911", "00116909"}));
  EXPECT_EQ(Report(noParameters), (Elements{"error=" + Error(4, 205) + "missing.par", "status=ko"}));

  fs::remove(ReportFiles()[0]);
  fs::remove(dir.File("log/converter.log"));
  const std::string output = dir.File("nofolder/out.nc");
  const auto noOutput = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", output});
  EXPECT_EQ(noOutput.status, 255);
  const auto outputMessages = LogMessages();
  ASSERT_GE(outputMessages.size(), 4u);
  EXPECT_EQ(outputMessages[0], Message(6, 102, "Replace " + output));
  EXPECT_EQ(Numbers({outputMessages.end() - 3, outputMessages.end()}),
            (std::vector<std::string>{"00116920", "00116911", "00116909"}));
  EXPECT_EQ(Report(noOutput), (Elements{"error=" + Error(6, 102) + "Replace " + output, "status=ko"}));
}

TEST_F(HvAppConverterTest, ParameterCodeThatCannotNameAVariableFailsTheRun)
{
  // The code comes from the input file; the netCDF library would stop the process on it,
  // leaving a report without a status.
  const std::string medatlas =
      HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("medatlas-lion.txt")), "*TEMP SEA", "*T/MP SEA");
  HvTest::WriteFile(dir.File("slash.txt"), medatlas);
  const auto outcome = Convert({"medatlas-lion.par", "slash.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(6, 6620) + "T/MP", "status=ko"}));
  const auto messages = LogMessages();
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], Message(6, 6620, "T/MP"));
  EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
            (std::vector<std::string>{"00116920", "00116911", "00116909"}));
}

// The input is a named pipe that the test writes into; the program blocks reading it.
class HvAppConverterSignalTest : public HvAppConverterTest
{
protected:
  // Starts a conversion of an example file through the pipe and writes its first lines; the
  // program then waits for more.
  void StartOnPipe(const std::string& parameters, const std::string& example, const std::string& type, int lines)
  {
    ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
    child = Start({parameters, "input.fifo", type, "out.nc"}, outFd, errFd);
    writer = open(dir.File("input.fifo").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string text = HvTest::ReadFile(dir.File(example));
    split = 0;
    for (int i = 0; i < lines; ++i)
      split = text.find('\n', split) + 1;
    ASSERT_EQ(write(writer, text.data(), split), static_cast<ssize_t>(split));
    rest = text.substr(split);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Still running: not ended, or ended but not yet waited for.
  bool Running()
  {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // Sends the signal (by send) until the program ends, in case one came before it blocked;
  // false when it is still running after five seconds.
  bool StopWith(const std::function<void()>& send)
  {
    for (int i = 0; i < 100 && Running(); ++i)
    {
      send();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !Running();
  }

  pid_t child = -1;
  int outFd = -1;
  int errFd = -1;
  int writer = -1;
  std::size_t split = 0;
  std::string rest;
};

TEST_F(HvAppConverterSignalTest, TerminationSignalOnABlockingInputEndsTheRunThroughTheFailureRoad)
{
  // A MEDATLAS input must be a regular file: the ODV input is read through the pipe.
  StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
  ASSERT_TRUE(Running());
  // Sent again until the program ends, in case one came before the read began.
  for (int i = 0; i < 100 && Running(); ++i)
  {
    kill(child, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const auto outcome = Wait(child, outFd, errFd);
  close(writer);
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
  const auto messages = LogMessages();
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], Message(1, 16900, "15"));
  EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
            (std::vector<std::string>{"00116919", "00116911", "00116909"}));
}

TEST_F(HvAppConverterSignalTest, InterruptSignalIsIgnored)
{
  // The ODV input is read once (a MEDATLAS input is opened twice: checked, then read).
  StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
  kill(child, SIGINT);
  kill(child, SIGQUIT);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(Running());
  ASSERT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
}
TEST_F(HvAppConverterTest, AReportFileThatCannotBeWrittenIsReportedOnceAndTheRunFails)
{
  // The log on the error stream, out of reach of the file-size limit that the report file meets
  // when it takes the long error element.
  WriteConfiguration(dir.File("reports"), "/dev/stderr");
  const std::string option(3000, 'x');
  const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, true, [] {
    const rlimit limit = {2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
  });
  EXPECT_EQ(outcome.status, 255);
  const auto files = ReportFiles();
  ASSERT_EQ(files.size(), 1u);
  // The file stops where it failed; the copy on standard output goes on to the end.
  const std::string file = HvTest::ReadFile(files[0]);
  EXPECT_LE(file.size(), 2048u);
  EXPECT_EQ(outcome.out.compare(0, file.size(), file), 0);
  const Elements elements = Parse(outcome.out);
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(Elements(elements.begin() + 3, elements.end()),
            (Elements{"error=" + Error(1, 16907) + option, "status=ko"}));

  const auto messages = Messages(outcome.err);
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], Message(1, 16907, option));
  EXPECT_EQ(messages[1], Message(4, 1117, files[0]));
  const auto numbers = Numbers(messages);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), "00401117"), 1) << outcome.err.substr(0, 4000);
  // The file-size limit signal is the run's too.
  EXPECT_NE(std::find(messages.begin(), messages.end(), Message(1, 16900, std::to_string(SIGXFSZ))), messages.end());
  EXPECT_EQ(messages.back(), Message(1, 16909));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
}

TEST_F(HvAppConverterTest, ReportStaysWellFormedWhateverTheCataloguesGive)
{
  const struct
  {
    std::string directory;
    std::string language;
  } cases[] = {
      {HvTest::CatalogueDir(), "xx"},   // a language without catalogues
      {dir.File("nowhere"), "en"},      // a missing catalogue folder
  };
  for (const auto& c : cases)
  {
    ClearRun();
    WriteConfiguration(dir.File("reports"), dir.File("log/converter.log"), c.directory, c.language);
    const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
    EXPECT_EQ(outcome.status, 0) << c.language << " " << c.directory;
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(outcome.out, HvTest::ReadFile(files[0]));
    // The elements that the catalogues name take the fixed name; the report's own keep theirs.
    const Elements elements = Parse(outcome.out);
    for (const char* expected : {"unnamed=medatlas", "unnamed=35MF", "unnamed=4", "status=ok"})
      EXPECT_NE(std::find(elements.begin(), elements.end(), expected), elements.end())
          << expected << "\n" << outcome.out;
  }
}

TEST_F(HvAppConverterTest, ClosedStandardDescriptorsAreOpenedOnDevNull)
{
  // A report larger than the buffer of standard output, so that its copy is written during the run.
  const std::string option(6000, 'z');
  const std::vector<int> cases[] = {{STDOUT_FILENO}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}};
  for (const auto& closed : cases)
  {
    ClearRun();
    const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, true,
                                 [&closed] {
                                   for (const int descriptor : closed)
                                     close(descriptor);
                                 });
    EXPECT_EQ(outcome.status, 255) << closed.size();
    EXPECT_EQ(outcome.out, "");
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), 1u);
    // One declaration: the report file never stood in for standard output.
    const std::string text = HvTest::ReadFile(files[0]);
    EXPECT_EQ(text.find("<?xml", 1), std::string::npos) << closed.size();
    const Elements elements = Parse(text);
    ASSERT_GE(elements.size(), 3u);
    EXPECT_EQ(Elements(elements.begin() + 3, elements.end()),
              (Elements{"error=" + Error(1, 16907) + option, "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16907, option), Message(1, 16909)}));
  }
}

TEST_F(HvAppConverterTest, MedatlasInputThatIsNoRegularFileIsRefusedAtOnce)
{
  // Read twice (checked, then converted): a fifo nobody writes would block the second open.
  ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder"));
  for (const std::string& input : {dir.File("input.fifo"), std::string("/dev/null"), dir.File("folder")})
  {
    ClearRun();
    const auto outcome = Convert({"medatlas-lion.par", input, "medatlas", "out.nc"});
    EXPECT_EQ(outcome.status, 255) << input;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16930) + input, "status=ko"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16930, input), Message(1, 16915),
                                                       Message(1, 16911), Message(1, 16909)}));
  }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAnOpenThatWaitsForAWriter)
{
  ASSERT_EQ(mkfifo(dir.File("nobody.fifo").c_str(), 0600), 0);
  const struct
  {
    std::vector<std::string> args;
    int context;
  } cases[] = {
      {{"nobody.fifo", "odv-lion.txt", "odv", "out.nc"}, 16913},
      {{"odv-lion.par", "nobody.fifo", "odv", "out.nc"}, 16919},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    child = Start(c.args, outFd, errFd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(StopWith([&] { kill(child, SIGTERM); })) << c.context;
    const auto outcome = Wait(child, outFd, errFd);
    EXPECT_EQ(outcome.status, 255) << c.context;
    // The signal, not the file, is the run's first error.
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0], Message(1, 16900, "15"));
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
              (std::vector<std::string>{"001" + std::to_string(c.context), "00116911", "00116909"}));
  }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAWriteToAStandardOutputThatNobodyReads)
{
  // A report larger than the pipe: the program blocks writing it while nobody reads.
  const std::string option(100000, 'y');
  child = Start({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, outFd, errFd);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Running());
  // One signal ends the run before anything was read: every later write goes nowhere.
  kill(child, SIGTERM);
  for (int i = 0; i < 100 && Running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Running());
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(outcome.status, 255);
  const auto files = ReportFiles();
  ASSERT_EQ(files.size(), 1u);
  const Elements elements = Parse(HvTest::ReadFile(files[0]));
  ASSERT_GE(elements.size(), 3u);
  EXPECT_EQ(Elements(elements.begin() + 3, elements.end()),
            (Elements{"error=" + Error(1, 16907) + option, "status=ko"}));
  const auto messages = LogMessages();
  EXPECT_EQ(messages, (std::vector<std::string>{Message(1, 16907, option), Message(1, 16900, "15"), Message(1, 16909)}));
}

TEST_F(HvAppConverterSignalTest, FaultSignalsSentByAnotherProcessEndTheRunThroughTheFailureRoad)
{
  const struct
  {
    int signal;
    bool queued; // sent with sigqueue rather than kill
  } cases[] = {{SIGSEGV, false}, {SIGABRT, false}, {SIGBUS, false}, {SIGFPE, false},
               {SIGILL, false},  {SIGSYS, false},  {SIGSEGV, true}};
  for (const auto& c : cases)
  {
    ClearRun();
    fs::remove(dir.File("input.fifo"));
    StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
    EXPECT_TRUE(StopWith([&] {
      if (c.queued)
        sigqueue(child, c.signal, sigval{});
      else
        kill(child, c.signal);
    })) << c.signal;
    const auto outcome = Wait(child, outFd, errFd);
    close(writer);
    EXPECT_EQ(outcome.status, 255) << c.signal;
    // No fault line: the run took the failure road.
    EXPECT_EQ(outcome.err, "") << c.signal;
    const std::string number = std::to_string(c.signal);
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + number, "status=ko"}));
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], Message(1, 16900, number));
  }
}

TEST_F(HvAppConverterTest, LogBlocksOfConcurrentRunsNeverInterleave)
{
  // Runs that share the log, each with a message far larger than a stream buffer.
  constexpr int k_runs = 8;
  constexpr int k_rounds = 4;
  constexpr std::size_t k_length = 120000;
  for (int round = 0; round < k_rounds; ++round)
  {
    std::vector<std::pair<pid_t, std::pair<int, int>>> started;
    for (int i = 0; i < k_runs; ++i)
    {
      int outFd;
      int errFd;
      const std::string option(k_length, static_cast<char>('a' + i));
      const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", "out.nc", option}, outFd, errFd);
      started.push_back({child, {outFd, errFd}});
    }
    for (const auto& run : started)
      EXPECT_EQ(Wait(run.first, run.second.first, run.second.second).status, 255);
  }
  const std::string log = HvTest::ReadFile(dir.File("log/converter.log"));
  const auto messages = Messages(log);
  EXPECT_EQ(messages.size(), 2u * k_runs * k_rounds);
  for (int i = 0; i < k_runs; ++i)
  {
    const std::string whole = Message(1, 16907, std::string(k_length, static_cast<char>('a' + i)));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), whole), k_rounds) << static_cast<char>('a' + i);
  }
}
} // namespace
