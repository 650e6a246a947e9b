// End-to-end tests: the built program runs in a temporary folder with a global configuration of
// its own that points at the build's compiled catalogues. Each test checks the exit status, the
// run report (standard output equal to the report file, elements in order), the log blocks and,
// for a conversion, the output file through ncdump.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvStcTools.h"
#include "HvTestReport.h"
#include "HvTestSupport.h"

namespace
{
namespace fs = std::filesystem;

const std::string k_program = std::string(HV_TEST_BINARY_DIR) + "/ocean-timeseries-converter";
const std::string k_examples = std::string(HV_TEST_SOURCE_DIR) + "/examples";

struct Outcome
{
  int status = -1; // exit status, or -1 when the process did not exit normally
  int signal = 0;  // the signal that ended it, when one did
  std::string out;
  std::string err;
};

// One element of the report: "name" for an opening or closing line, "name=value" for a value.
using Elements = std::vector<std::string>;

std::string Error(int system, int number) { return HvStc_g_catManager.GetError(system, number); }
std::string Info(int system, int number) { return HvStc_g_catManager.GetInfo(system, number); }

// A user and group id, from `from` on, that no account and no group has.
uid_t UnusedId(uid_t from = 60000)
{
  uid_t id = from;
  while (getpwuid(id) != nullptr || getgrgid(static_cast<gid_t>(id)) != nullptr)
    ++id;
  return id;
}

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
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      if (fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(122);
      const rlimit memory = {dataLimit, dataLimit};
      if (dataLimit != RLIM_INFINITY && setrlimit(RLIMIT_DATA, &memory) != 0)
        _exit(122);
      if (withConfiguration)
        setenv("HALVENOR_CONF", dir.File("converter.conf").c_str(), 1);
      else
        unsetenv("HALVENOR_CONF");
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (inChild)
        inChild();
      execv(program.c_str(), argv.data());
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
        if (n < 0 && errno == EINTR)
          continue;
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
    pid_t waited;
    do
      waited = waitpid(child, &status, 0);
    while (waited == -1 && errno == EINTR);
    // A status that was never read must not pass for an exit with 0.
    if (waited != child)
    {
      ADD_FAILURE() << "waitpid " << child << ": " << std::strerror(errno);
      return outcome;
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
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

  // The elements of a report text, which must be a well-formed report.
  static Elements Parse(const std::string& text)
  {
    HvTest::ReportText report = HvTest::ParseReport(text);
    EXPECT_EQ(report.problem, "") << text.substr(0, 2000);
    return std::move(report.elements);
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

  // The values of one variable as ncdump prints them ("_" for a fill value); options such as
  // "-p 9,17" go to ncdump.
  std::vector<std::string> Values(const std::string& file, const std::string& variable,
                                  const std::string& options = "") const
  {
    const std::string text = Run("ncdump " + options + " -v " + variable + " " + file + " 2>&1");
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

  // A text to be matched as it stands inside a regular expression.
  static std::string Literal(const std::string& text)
  {
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  }

  // The temporary output files (".name.pid.tmp") left in a folder.
  static std::vector<std::string> TemporaryFiles(const std::string& folder)
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
      const std::string name = entry.path().filename().string();
      if (std::regex_match(name, std::regex(R"(\..*\.\d+\.tmp)")))
        names.push_back(name);
    }
    return names;
  }

  // An ODV input of `count` profiles (one a second from 2006-06-01T00:00:00) at two depths.
  void WriteManyProfiles(const std::string& name, int count) const
  {
    const std::string example = HvTest::ReadFile(dir.File("odv-lion.txt"));
    std::string text = example.substr(0, example.find('\n', example.find("Cruise;")) + 1);
    char line[160];
    for (int i = 0; i < count; ++i)
      for (int depth : {20, 100})
      {
        std::snprintf(line, sizeof line,
                      "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T%02d:%02d:%02d;1;%d;1;13,%02d;1;"
                      "38,480;1\n",
                      i / 3600 % 24, i / 60 % 60, i % 60, depth, i % 100);
        text += line;
      }
    HvTest::WriteFile(dir.File(name), text);
  }

  // The whole content of a NetCDF file as ncdump prints it, but the lines of the two attributes
  // that tell when it was written; at most 50 MB of it (a broken file can claim any size).
  static std::string Dump(const std::string& file)
  {
    std::string kept;
    std::vector<std::string> lines;
    HvStcTools_Split(Run("ncdump " + file + " 2>&1 | head -c 50000000"), '\n', lines, 0);
    for (const auto& line : lines)
      if (line.find(":date_update = ") == std::string::npos && line.find(":history = ") == std::string::npos)
        kept += line + "\n";
    return kept;
  }

  // In the child, just before the program: the fault library put before the C library, with its
  // settings (variable, value).
  static void PreloadFaults(const std::vector<std::pair<std::string, std::string>>& settings)
  {
    setenv("LD_PRELOAD", HV_TEST_READ_FAULT_LIBRARY, 1);
    for (const auto& setting : settings)
      setenv(setting.first.c_str(), setting.second.c_str(), 1);
    // A sanitized program wants its runtime first among the libraries; and the profiles read
    // before a fault are left to the end of the process, as the readers leave them.
    const char* const sanitizer = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           ((sanitizer != nullptr ? std::string(sanitizer) + ":" : "") + "verify_asan_link_order=0:detect_leaks=0")
               .c_str(),
           1);
  }

  // A file of size bytes, all of them NUL, made sparse so it costs no disk.
  std::string SparseFile(const std::string& name, std::uintmax_t size) const
  {
    HvTest::WriteFile(dir.File(name), "");
    fs::resize_file(dir.File(name), size);
    return name;
  }

  // A run that an end signal stopped through the failure road: exit 255, the signal (by its number)
  // as the first error in the report and the log, then the context message of the step it stopped
  // ("00116919") and those of the run.
  void ExpectStoppedBySignal(const Outcome& outcome, int signal, const std::string& context) const
  {
    const std::string number = std::to_string(signal);
    EXPECT_EQ(outcome.status, 255) << outcome.err;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + number, "status=ko"}));
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0], Message(1, 16900, number));
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}),
              (std::vector<std::string>{context, "00116911", "00116909"}));
  }

  HvTest::TempDir dir;
  std::string program = k_program; // the program that a test starts
  // The program's data segment limit (heap and private mappings), unlimited unless a test sets it.
  rlim_t dataLimit = RLIM_INFINITY;
  rlim_t fileSizeLimit = RLIM_INFINITY; // of the program's files
};

TEST_F(HvAppConverterTest, MedatlasFileThatChecksCleanIsConverted)
{
  const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Report(outcome), (Elements{"status=ok", "input_type=medatlas", "wmo_platform_code=35MF",
                                       "institution=EXAMPLE MARINE INSTITUTE",
                                       "time_coverage_start=2006-06-01T00:00:00Z",
                                       "time_coverage_end=2006-06-01T03:00:00Z", "profile_count=4",
                                       "parameter=DEPH", "parameter=TEMP", "parameter=PSAL"}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>());

  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  for (const char* expected :
       {"TIME = UNLIMITED ; // (4 currently)", "DEPTH = 2 ;", "LATITUDE = 4 ;", "float TEMP(TIME, DEPTH) ;",
        "TEMP:long_name = \"sea water temperature\" ;", "byte PSAL_QC(TIME, DEPTH) ;", "char DEPH_DM(TIME, DEPTH) ;",
        ":wmo_platform_code = \"35MF\" ;", ":institution = \"EXAMPLE MARINE INSTITUTE\" ;",
        ":pi_name = \"Pat EXAMPLE\" ;",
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

// A zone file of its own in the form of the system's (TZif, version 1): UTC that counts `leap`
// leap seconds from 1972-07-01 on, all at once, as zones such as right/UTC count theirs.
void WriteLeapSecondZone(const std::string& path, std::int32_t leap)
{
  std::string file = std::string("TZif") + std::string(16, '\0');
  const auto put = [&file](std::int32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      file += static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
  };
  // Counts: UT/local and standard/wall indicators, leap seconds, transitions, local time types,
  // characters of the abbreviations.
  for (const std::int32_t count : {0, 0, 1, 0, 1, 4})
    put(count);
  put(0);                       // the one type: UTC offset 0,
  file += std::string(2, '\0'); // no daylight saving, abbreviation at 0
  file += std::string("UTC", 4);
  put(78796800); // 1972-07-01T00:00:00Z
  put(leap);
  HvTest::WriteFile(path, file);
}

// The seconds since 1970 of a date matched by a regular expression: order gives the groups
// (counted from 0 after the whole match) of the year, month, day, hour, minute and second; -1 when
// there is no match.
std::time_t SecondsOfDate(const std::smatch& date, const std::array<int, 6>& order)
{
  if (date.empty())
    return -1;
  int fields[6];
  for (int i = 0; i < 6; ++i)
    fields[i] = std::stoi(date[order[i] + 1]);
  std::tm shown{};
  shown.tm_year = fields[0] - 1900;
  shown.tm_mon = fields[1] - 1;
  shown.tm_mday = fields[2];
  shown.tm_hour = fields[3];
  shown.tm_min = fields[4];
  shown.tm_sec = fields[5];
  return timegm(&shown);
}

TEST_F(HvAppConverterTest, DatesAreUtcWhateverTheZoneOfTheMachine)
{
  // Nine hours east of UTC, and a zone that counts 1000 leap seconds: a date taken or shown in
  // the machine's zone, or broken down by a library that counts them, would move.
  WriteLeapSecondZone(dir.File("leap.tzif"), 1000);
  for (const std::string& zone : {std::string("Asia/Tokyo"), ":" + dir.File("leap.tzif")})
  {
    SCOPED_TRACE(zone);
    ClearRun();
    const std::time_t before = std::time(nullptr);
    const auto outcome = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, true,
                                 [&zone] { setenv("TZ", zone.c_str(), 1); });
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(outcome.status, 0) << outcome.err;

    std::smatch date;
    std::regex_search(outcome.out, date, std::regex(R"(<date>(\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d)</date>)"));
    const std::time_t started = SecondsOfDate(date, {2, 1, 0, 3, 4, 5});
    EXPECT_LE(before, started) << outcome.out.substr(0, 400);
    EXPECT_LE(started, after) << outcome.out.substr(0, 400);

    const Elements report = Report(outcome);
    EXPECT_NE(std::find(report.begin(), report.end(), "time_coverage_start=2006-06-01T00:00:00Z"), report.end());
    EXPECT_NE(std::find(report.begin(), report.end(), "time_coverage_end=2006-06-01T03:00:00Z"), report.end());
    EXPECT_EQ(Values(dir.File("out.nc"), "TIME"), (std::vector<std::string>{"20605", "20605.0416666667",
                                                                            "20605.0833333333", "20605.125"}));
    // The dates that the file states: its time coverage, and when it was written.
    const std::string header = Run("ncdump -h " + dir.File("out.nc"));
    for (const char* expected :
         {":time_coverage_start = \"2006-06-01T00:00:00Z\" ;", ":time_coverage_end = \"2006-06-01T03:00:00Z\" ;"})
      EXPECT_NE(header.find(expected), std::string::npos) << expected;
    const std::regex written(R"(:(date_update|history) = "(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)Z)");
    int found = 0;
    for (std::sregex_iterator at(header.begin(), header.end(), written), end; at != end; ++at, ++found)
    {
      const std::time_t stated = SecondsOfDate(*at, {1, 2, 3, 4, 5, 6});
      EXPECT_LE(before, stated) << at->str();
      EXPECT_LE(stated, after) << at->str();
    }
    EXPECT_EQ(found, 2) << header;
  }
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

// A parameter file that names every attribute, in an order of its own with a value of its own:
// each attribute lands under its own name, in the order of the file layout, and the values that
// the input or the writing give replace the configured ones.
TEST_F(HvAppConverterTest, EveryConfiguredAttributeIsWrittenUnderItsNameInTheLayoutOrder)
{
  HvTest::WriteFile(dir.File("every.par"),
      "qc_manual {g39 qc_manual}\n"
      "update_interval {g38 update_interval}\n"
      "citation {g37 citation}\n"
      "distribution_statement {g36 distribution_statement}\n"
      "pi_name {g35 pi_name}\n"
      "data_assembly_center {g34 data_assembly_center}\n"
      "author {g33 author}\n"
      "contact {g32 contact}\n"
      "institution_references {g31 institution_references}\n"
      "time_coverage_end {g30 configured}\n"
      "time_coverage_start {g29 configured}\n"
      "geospatial_vertical_max {g28 configured}\n"
      "geospatial_vertical_min {g27 configured}\n"
      "geospatial_lon_max {g26 configured}\n"
      "geospatial_lon_min {g25 configured}\n"
      "geospatial_lat_max {g24 configured}\n"
      "geospatial_lat_min {g23 configured}\n"
      "area {g22 area}\n"
      "cdm_data_type {g21 cdm_data_type}\n"
      "id {g20 configured}\n"
      "naming_authority {g19 naming_authority}\n"
      "summary {g18 summary}\n"
      "title {g17 title}\n"
      "netcdf_version {g16 netcdf_version}\n"
      "conventions {g15 conventions}\n"
      "comment {g14 comment}\n"
      "references {g13 references}\n"
      "quality_index {g12 quality_index}\n"
      "quality_control_indicator {g11 quality_control_indicator}\n"
      "data_mode {g10 data_mode}\n"
      "history {g09 configured}\n"
      "source {g08 source}\n"
      "wmo_platform_code {g07 wmo_platform_code}\n"
      "site_code {g06 site_code}\n"
      "institution {g05 institution}\n"
      "date_update {g04 configured}\n"
      "platform_code {g03 platform_code}\n"
      "format_version {g02 format_version}\n"
      "data_type {g01 data_type}\n"
      "temp {\n"
      "DM_indicator {R}\n"
      "cell_methods {TIME: point}\n"
      "resolution {0.001}\n"
      "precision {0.002}\n"
      "accuracy {0.003}\n"
      "uncertainty {0.004}\n"
      "ancillary_variables {TEMP_QC}\n"
      "sensor_orientation {downward}\n"
      "sensor_mount {mounted_on_mooring_line}\n"
      "sensor_depth {20}\n"
      "comment {temperature sensor}\n"
      "valid_max {40}\n"
      "valid_min {-2}\n"
      "QC_procedure {5}\n"
      "_FillValue {99999}\n"
      "units {degree_Celsius}\n"
      "standard_name {sea_water_temperature}\n"
      "long_name {Temperature}\n"
      "}\n"
      "deph {\n"
      "long_name {Depth}\n"
      "standard_name {depth}\n"
      "units {meters}\n"
      "}\n");
  HvTest::WriteFile(dir.File("every.txt"),
                    "//ODV Spreadsheet V4.0\n"
                    "Cruise;Station;Type;mon/day/yr;Longitude [degrees_east];Latitude [degrees_north];Bot. Depth [m];"
                    "hh:mm;QV:ODV;yyyy-mm-ddThh:mm:ss;QV:FLAG;Depth [m];QV:FLAG;Temperature [degC];QV:FLAG\n"
                    "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T00:00:00;1;20;1;13,21;1\n");
  const auto outcome = Convert({"every.par", "every.txt", "odv", "every.nc"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string header = HvTest::WithoutWriteTimes(Run("ncdump -h " + dir.File("every.nc")));
  const std::string expected =
      std::string() +
      "netcdf every {\n"
      "dimensions:\n"
      "\tTIME = UNLIMITED ; // (1 currently)\n"
      "\tDEPTH = 1 ;\n"
      "\tLATITUDE = 1 ;\n"
      "\tLONGITUDE = 1 ;\n"
      "\tPOSITION = 1 ;\n"
      "variables:\n" +
      HvTest::CoordinateVariables() +
      "\tfloat DEPH(TIME, DEPTH) ;\n"
      "\t\tDEPH:long_name = \"Depth\" ;\n"
      "\t\tDEPH:standard_name = \"depth\" ;\n"
      "\t\tDEPH:units = \"meters\" ;\n"
      "\tbyte DEPH_QC(TIME, DEPTH) ;\n" +
      HvTest::QualityAttributes("DEPH_QC") +
      "\tchar DEPH_DM(TIME, DEPTH) ;\n" +
      HvTest::ModeAttributes("DEPH_DM") +
      "\tfloat TEMP(TIME, DEPTH) ;\n"
      "\t\tTEMP:long_name = \"Temperature\" ;\n"
      "\t\tTEMP:standard_name = \"sea_water_temperature\" ;\n"
      "\t\tTEMP:units = \"degree_Celsius\" ;\n"
      "\t\tTEMP:_FillValue = 99999.f ;\n"
      "\t\tTEMP:QC_procedure = 5b ;\n"
      "\t\tTEMP:valid_min = -2.f ;\n"
      "\t\tTEMP:valid_max = 40.f ;\n"
      "\t\tTEMP:comment = \"temperature sensor\" ;\n"
      "\t\tTEMP:sensor_depth = 20.f ;\n"
      "\t\tTEMP:sensor_mount = \"mounted_on_mooring_line\" ;\n"
      "\t\tTEMP:sensor_orientation = \"downward\" ;\n"
      "\t\tTEMP:ancillary_variables = \"TEMP_QC\" ;\n"
      "\t\tTEMP:uncertainty = 0.004f ;\n"
      "\t\tTEMP:accuracy = 0.003f ;\n"
      "\t\tTEMP:precision = 0.002f ;\n"
      "\t\tTEMP:resolution = 0.001f ;\n"
      "\t\tTEMP:cell_methods = \"TIME: point\" ;\n"
      "\t\tTEMP:DM_indicator = \"R\" ;\n"
      "\tbyte TEMP_QC(TIME, DEPTH) ;\n" +
      HvTest::QualityAttributes("TEMP_QC") +
      "\tchar TEMP_DM(TIME, DEPTH) ;\n" +
      HvTest::ModeAttributes("TEMP_DM") +
      "\n"
      "// global attributes:\n"
      "\t\t:data_type = \"g01 data_type\" ;\n"
      "\t\t:format_version = \"g02 format_version\" ;\n"
      "\t\t:platform_code = \"g03 platform_code\" ;\n"
      "\t\t:date_update = \"<now>\" ;\n"
      "\t\t:institution = \" \" ;\n"
      "\t\t:site_code = \"g06 site_code\" ;\n"
      "\t\t:wmo_platform_code = \"35MF\" ;\n"
      "\t\t:source = \"g08 source\" ;\n"
      "\t\t:history = \"<now> : Creation\" ;\n"
      "\t\t:data_mode = \"g10 data_mode\" ;\n"
      "\t\t:quality_control_indicator = \"g11 quality_control_indicator\" ;\n"
      "\t\t:quality_index = \"g12 quality_index\" ;\n"
      "\t\t:references = \"g13 references\" ;\n"
      "\t\t:comment = \" \" ;\n"
      "\t\t:conventions = \"g15 conventions\" ;\n"
      "\t\t:netcdf_version = \"g16 netcdf_version\" ;\n"
      "\t\t:title = \"g17 title\" ;\n"
      "\t\t:summary = \"g18 summary\" ;\n"
      "\t\t:naming_authority = \"g19 naming_authority\" ;\n"
      "\t\t:id = \"every\" ;\n"
      "\t\t:cdm_data_type = \"g21 cdm_data_type\" ;\n"
      "\t\t:area = \"g22 area\" ;\n"
      "\t\t:geospatial_lat_min = \"42.5\" ;\n"
      "\t\t:geospatial_lat_max = \"42.5\" ;\n"
      "\t\t:geospatial_lon_min = \"4.6667\" ;\n"
      "\t\t:geospatial_lon_max = \"4.6667\" ;\n"
      "\t\t:geospatial_vertical_min = \"20\" ;\n"
      "\t\t:geospatial_vertical_max = \"20\" ;\n"
      "\t\t:time_coverage_start = \"2006-06-01T00:00:00Z\" ;\n"
      "\t\t:time_coverage_end = \"2006-06-01T00:00:00Z\" ;\n"
      "\t\t:institution_references = \"g31 institution_references\" ;\n"
      "\t\t:contact = \"g32 contact\" ;\n"
      "\t\t:author = \"g33 author\" ;\n"
      "\t\t:data_assembly_center = \"g34 data_assembly_center\" ;\n"
      "\t\t:pi_name = \" \" ;\n"
      "\t\t:distribution_statement = \"g36 distribution_statement\" ;\n"
      "\t\t:citation = \"g37 citation\" ;\n"
      "\t\t:update_interval = \"g38 update_interval\" ;\n"
      "\t\t:qc_manual = \"g39 qc_manual\" ;\n"
      "}\n";
  EXPECT_EQ(header, expected);
}

// One series of a hand-written MEDATLAS time-series file: a sensor at its depth and position, with
// its temperatures on 1 June 2006 at the given times (hhmmss).
struct Series
{
  int depth;
  int latitudeMinutes; // hundredths of a minute north of 42 degrees
  int longitudeMinutes; // hundredths of a minute east of 178 degrees
  std::vector<std::pair<std::string, std::string>> samples; // time, temperature
};

std::string MedatlasFile(const std::vector<Series>& series)
{
  std::string text = "*XX00200601001 EXAMPLE MOORING A                00ZZ CURRENTMETER MOORING\n"
                     "01/06/2006 01/06/2006\n"
                     "XX EXAMPLE MARINE INSTITUTE\n"
                     "Pat EXAMPLE                              Project=DEMO\n"
                     "Regional Archiving=XX                    Availability=P\n"
                     "Data Type=CM  n=2    QC=Y\n";
  char line[128];
  for (const Series& s : series)
  {
    char position[64];
    std::snprintf(position, sizeof position, "N42 %02d.%02d LON=E178 %02d.%02d", s.latitudeMinutes / 100,
                  s.latitudeMinutes % 100, s.longitudeMinutes / 100, s.longitudeMinutes % 100);
    text += "*XX00200601001      Data Type=CM n=1\n";
    text += std::string("*DATE=01062006 TIME=0000 LAT=") + position + " DEPTH=  2350 QC=1111\n";
    std::snprintf(line, sizeof line, "*NB PARAMETERS=06 RECORD LINES=%05zu\n", s.samples.size());
    text += line;
    text += "*YEAR YEAR                          (yyyy)                         def.=9999\n"
            "*MNTH MONTH                         (mm)                           def.=99\n"
            "*DAYX DAY WITHIN MONTH              (dd)                           def.=99\n"
            "*TIME TIME WITHIN DAY               (hhmmss)                       def.=999999\n"
            "*TEMP SEA TEMPERATURE               (Celsius degree)               def.=99.999\n"
            "*PSAL PRACTICAL SALINITY            (P.S.U.)                       def.=99.999\n"
            "*GLOBAL PROFILE QUALITY FLAG=1 GLOBAL PARAMETERS QC FLAGS=111111\n"
            "*DC HISTORY=\n*\n*DM HISTORY=\n*\n*COMMENT\n*One sensor.\n"
            "*ADDITIONAL INFORMATION - TIME SERIES\n";
    text += std::string("*EDATE=01062006 ETIME=0400 ELAT=") + HvStcTools_ReplaceAll(position, "LON=", "ELON=") +
            " EDEPTH=  2350 QC=1111\n";
    std::snprintf(line, sizeof line, " SENSOR DEPTH=%6d(metre)            DISTANCE TO BOTTOM=  2000(metre) QC=11\n",
                  s.depth);
    text += line;
    text += " DURATION=0.125 (day)                                                   QC=1\n"
            " SAMPLING RATE=  3600(second)          MAGNETIC DECLINATION= 0.00(degree)\n"
            "*SURFACE SAMPLES=0\n"
            "*YEAR MNTH DAYX   TIME    TEMP    PSAL QC\n"
            "*\n";
    for (const auto& sample : s.samples)
      text += "2006 06 01 " + sample.first + "  " + sample.second + "  38.480 111111\n";
    text += "*END OF SERIES\n";
  }
  return text;
}

// Seconds of a time word hhmmss.
int SecondsOf(const std::string& time)
{
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(2, 2)) * 60 + std::stoi(time.substr(4, 2));
}

// The second series starts before the first one and lies deeper, at another position: the output
// is in date-time order, each value at its date-time and depth, and the bounds hold every stored
// position and depth (178.4535 would lie outside six significant digits).
TEST_F(HvAppConverterTest, SeriesStartingEarlierAreWrittenInDateTimeOrderWithinTheirBounds)
{
  const std::vector<Series> series = {
      {20, 3001, 2700, {{"020000", "13.100"}, {"030000", "13.200"}, {"040000", "13.300"}}},
      {100, 2950, 2721, {{"000000", "12.000"}, {"010000", "12.100"}, {"020000", "12.200"}, {"030000", "12.300"}}},
  };
  HvTest::WriteFile(dir.File("two.txt"), MedatlasFile(series));
  const auto outcome = Convert({"medatlas-lion.par", "two.txt", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(Elements(report.begin(), report.begin() + 7),
            (Elements{"status=ok", "input_type=medatlas", "wmo_platform_code=00ZZ",
                      "institution=EXAMPLE MARINE INSTITUTE", "time_coverage_start=2006-06-01T00:00:00Z",
                      "time_coverage_end=2006-06-01T04:00:00Z", "profile_count=5"}));

  const std::string out = dir.File("out.nc");
  const auto floats = [&](const std::string& variable) {
    std::vector<float> values;
    for (const std::string& v : Values(out, variable, "-p 9,17"))
      values.push_back(v == "_" ? NAN : std::strtof(v.c_str(), nullptr));
    return values;
  };
  // TIME strictly increasing, one hour apart from midnight (20605 days after 1950-01-01).
  std::vector<double> time;
  for (const std::string& v : Values(out, "TIME", "-p 9,17"))
    time.push_back(std::strtod(v.c_str(), nullptr));
  ASSERT_EQ(time.size(), 5u);
  for (std::size_t i = 0; i < time.size(); ++i)
    EXPECT_NEAR(time[i], 20605 + i / 24.0, 1e-9) << i;

  // Each value at its date-time and depth, and nothing more.
  const std::vector<float> depth = floats("DEPTH");
  const std::vector<float> temp = floats("TEMP");
  const std::vector<float> deph = floats("DEPH");
  ASSERT_EQ(depth.size(), 2u);
  ASSERT_EQ(temp.size(), time.size() * depth.size());
  ASSERT_EQ(deph.size(), temp.size());
  std::size_t written = 0;
  for (const Series& s : series)
    for (const auto& sample : s.samples)
    {
      const std::size_t i = static_cast<std::size_t>(SecondsOf(sample.first) / 3600);
      const auto k = std::find(depth.begin(), depth.end(), static_cast<float>(s.depth)) - depth.begin();
      ASSERT_LT(k, 2) << s.depth;
      const std::size_t cell = i * depth.size() + static_cast<std::size_t>(k);
      EXPECT_EQ(temp[cell], std::strtof(sample.second.c_str(), nullptr)) << sample.first << " at " << s.depth;
      EXPECT_EQ(deph[cell], s.depth) << sample.first << " at " << s.depth;
      ++written;
    }
  const auto defined = std::count_if(temp.begin(), temp.end(), [](float v) { return !std::isnan(v); });
  EXPECT_EQ(static_cast<std::size_t>(defined), written);

  // Positions from the first series that reached each date-time; the bounds read back as floats
  // hold every stored position and depth, the extremes exactly.
  EXPECT_EQ(floats("LONGITUDE"), (std::vector<float>{178.4535f, 178.4535f, 178.45f, 178.45f, 178.45f}));
  const std::string header = Run("ncdump -h " + out);
  const auto bound = [&](const std::string& name) {
    const std::regex attribute(":" + name + " = \"([^\"]*)\"");
    std::smatch m;
    EXPECT_TRUE(std::regex_search(header, m, attribute)) << name;
    return std::strtof(m[1].str().c_str(), nullptr);
  };
  const struct
  {
    const char* variable;
    const char* minimum;
    const char* maximum;
  } axes[] = {{"LATITUDE", "geospatial_lat_min", "geospatial_lat_max"},
              {"LONGITUDE", "geospatial_lon_min", "geospatial_lon_max"},
              {"DEPTH", "geospatial_vertical_min", "geospatial_vertical_max"}};
  for (const auto& axis : axes)
  {
    const std::vector<float> values = floats(axis.variable);
    EXPECT_EQ(bound(axis.minimum), *std::min_element(values.begin(), values.end())) << axis.minimum;
    EXPECT_EQ(bound(axis.maximum), *std::max_element(values.begin(), values.end())) << axis.maximum;
  }
  EXPECT_NE(header.find(":geospatial_lon_max = \"178.4535\" ;"), std::string::npos) << header;
}

// An ODV file of the examples' columns (Depth, Temperature, Salinity), one line per entry.
struct OdvEntry
{
  std::string platform;
  std::string longitude;
  std::string latitude;
  std::string dateTime;
  std::string depth;
  std::string temperature;
  std::string flag = "1"; // the temperature's
};

std::string OdvFile(const std::vector<OdvEntry>& entries)
{
  std::string text = "//ODV Spreadsheet V4.0\n"
                     "Cruise;Station;Type;mon/day/yr;Longitude [degrees_east];Latitude [degrees_north];Bot. Depth [m];"
                     "hh:mm;QV:ODV;yyyy-mm-ddThh:mm:ss;QV:FLAG;Depth [m];QV:FLAG;Temperature [degC];QV:FLAG;"
                     "Salinity [psu];QV:FLAG\n";
  for (const OdvEntry& e : entries)
    text += e.platform + ";LION;C;;" + e.longitude + ";" + e.latitude + ";2350;;0;" + e.dateTime + ";1;" + e.depth +
            ";1;" + e.temperature + ";" + e.flag + ";38,480;1\n";
  return text;
}

// A time series has no place for a value without a time: the profile of the impossible dates (the
// readers gather them into one) is left out with a warning that counts it and its records, so
// TIME holds no fill value and the time coverage and profile count are those of the file.
TEST_F(HvAppConverterTest, UndatedProfilesAreLeftOutWithAWarning)
{
  const auto entry = [](const std::string& dateTime, const std::string& temperature) {
    return OdvEntry{"00ZZ", "4,5", "42,5", dateTime, "20", temperature};
  };
  HvTest::WriteFile(dir.File("undated.txt"),
                    OdvFile({entry("2006-02-30T00:00:00", "9,9"), entry("2006-06-01T01:00:00", "13,2"),
                             entry("2006-02-31T05:00:00", "9,8"), entry("2006-06-01T00:00:00", "13,1")}));
  std::string medatlas = HvTest::ReadFile(dir.File("medatlas-lion.txt"));
  medatlas = HvStcTools_ReplaceAll(medatlas, "2006 06 01 010000", "2006 02 30 010000");
  HvTest::WriteFile(dir.File("undated.med"), medatlas);

  const struct
  {
    std::vector<std::string> args;
    const char* records;
    std::vector<std::string> time;
    const char* end;
  } cases[] = {
      {{"odv-lion.par", "undated.txt", "odv", "out.nc"}, "2", {"20605", "20605.0416666667"}, "2006-06-01T01:00:00Z"},
      {{"medatlas-lion.par", "undated.med", "medatlas", "out.nc"},
       "2",
       {"20605", "20605.0833333333", "20605.125"},
       "2006-06-01T03:00:00Z"},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const auto outcome = Convert(c.args);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string counts = std::string("1 (records : ") + c.records + ")";
    const Elements report = Report(outcome);
    ASSERT_GE(report.size(), 8u);
    EXPECT_EQ(Elements(report.begin(), report.begin() + 2),
              (Elements{"warning=" + Error(1, 16950) + counts, "status=ok"}));
    EXPECT_EQ(Elements(report.begin() + 5, report.begin() + 8),
              (Elements{"time_coverage_start=2006-06-01T00:00:00Z", std::string("time_coverage_end=") + c.end,
                        "profile_count=" + std::to_string(c.time.size())}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16950, counts)}));
    EXPECT_EQ(Values(dir.File("out.nc"), "TIME"), c.time) << c.args[1];
    const std::string header = Run("ncdump -h " + dir.File("out.nc"));
    EXPECT_NE(header.find(":time_coverage_start = \"2006-06-01T00:00:00Z\" ;"), std::string::npos) << header;
  }

  // Only undated profiles: nothing to write, a numbered failure.
  HvTest::WriteFile(dir.File("undated.txt"),
                    OdvFile({entry("2006-02-30T00:00:00", "9,9"), entry("2006-02-31T05:00:00", "9,8")}));
  ClearRun();
  const auto outcome = Convert({"odv-lion.par", "undated.txt", "odv", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16951) + "1 (records : 2)", "status=ko"}));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16951, "1 (records : 2)"), Message(1, 16919),
                                                     Message(1, 16911), Message(1, 16909)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
}

// Sensors listed out of depth order (100, 20, 500 m), the 20 m one starting an hour later: DEPTH
// increases, as CF wants of a coordinate, and every value stands in the column of its own depth,
// where DEPH gives that column's depth. The temperatures are made of both: depth / 10 + hour.
TEST_F(HvAppConverterTest, SensorsListedOutOfDepthOrderGiveAnIncreasingDepthAxis)
{
  const int depths[] = {100, 20, 500};
  const auto hours = [](int depth) { return depth == 20 ? std::vector<int>{1, 2} : std::vector<int>{0, 1, 2}; };
  const auto temperature = [](int depth, int hour) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.000", depth / 10 + hour);
    return std::string(text);
  };
  std::vector<Series> series;
  for (int depth : depths)
  {
    series.push_back({depth, 3000, 2700, {}});
    for (int hour : hours(depth))
      series.back().samples.push_back({"0" + std::to_string(hour) + "0000", temperature(depth, hour)});
  }
  HvTest::WriteFile(dir.File("sensors.med"), MedatlasFile(series));
  std::vector<OdvEntry> entries;
  for (int hour = 0; hour < 3; ++hour)
    for (int depth : depths)
      if (hour > 0 || depth != 20)
        entries.push_back({"00ZZ", "4,5", "42,5", "2006-06-01T0" + std::to_string(hour) + ":00:00",
                           std::to_string(depth), temperature(depth, hour)});
  HvTest::WriteFile(dir.File("sensors.txt"), OdvFile(entries));

  for (const auto& args : {std::vector<std::string>{"medatlas-lion.par", "sensors.med", "medatlas", "out.nc"},
                           std::vector<std::string>{"odv-lion.par", "sensors.txt", "odv", "out.nc"}})
  {
    ClearRun();
    const auto outcome = Convert(args);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(LogMessages(), std::vector<std::string>()) << args[1];
    const std::string out = dir.File("out.nc");
    EXPECT_EQ(Values(out, "DEPTH"), (std::vector<std::string>{"20", "100", "500"})) << args[1];
    const std::vector<std::string> time = Values(out, "TIME");
    const std::vector<std::string> deph = Values(out, "DEPH");
    const std::vector<std::string> temp = Values(out, "TEMP");
    ASSERT_EQ(time.size(), 3u) << args[1];
    ASSERT_EQ(temp.size(), 9u) << args[1];
    ASSERT_EQ(deph.size(), 9u) << args[1];
    const int axis[] = {20, 100, 500};
    int written = 0;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
      {
        const std::size_t cell = static_cast<std::size_t>(i * 3 + k);
        if (temp[cell] == "_")
          continue;
        ++written;
        EXPECT_EQ(deph[cell], std::to_string(axis[k])) << args[1] << " " << i << "," << k;
        EXPECT_EQ(std::stod(temp[cell]), axis[k] / 10 + i) << args[1] << " " << i << "," << k;
      }
    EXPECT_EQ(written, 8) << args[1];
  }
}

// What readers would mask or a profile would hide is named, and the run goes on: a second
// mooring's lines merged into a profile at the first one's position, a letter flag stored beyond
// the flags' valid range, dates outside TIME's valid range. The values stay as they are written.
TEST_F(HvAppConverterTest, ValuesThatToolsWouldMaskOrMergeAreNamedAndTheRunGoesOn)
{
  const std::string t0 = "2006-06-01T00:00:00";
  const std::string t1 = "2006-06-01T01:00:00";
  const struct
  {
    const char* what;
    std::vector<OdvEntry> entries;
    std::vector<std::pair<int, std::string>> warnings; // system and number, complement
    const char* variable;
    std::vector<std::string> values;
  } cases[] = {
      {"two moorings at one time",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZY", "5,1", "42,5", t0, "100", "12,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "13,2"},
        {"00ZY", "5,1", "42,5", t1, "100", "12,2"}},
       {{6 * 100000 + 11511, "00ZY, 5.1, 42.5 (line : 4); first line of " + t0 + " : 00ZZ, 4.5, 42.5"}},
       "LONGITUDE",
       {"4.5", "4.5"}},
      {"a letter flag",
       {{"00ZZ", "4,5", "42,5", t0, "20", "13,1"},
        {"00ZZ", "4,5", "42,5", t1, "20", "13,2", "A"},
        {"00ZZ", "4,5", "42,5", "2006-06-01T02:00:00", "20", "13,3", "Q"}},
       {{6 * 100000 + 11600, "TEMP : A, stored as 17 (line : 4)"}},
       "TEMP_QC",
       {"1", "17", "33"}},
      {"dates in 1949 and 2500",
       {{"00ZZ", "4,5", "42,5", "2500-01-01T00:00:00", "20", "13,1"},
        {"00ZZ", "4,5", "42,5", "1949-06-01T00:00:00", "20", "13,2"},
        {"00ZZ", "4,5", "42,5", t0, "20", "13,3"}},
       {{6 * 100000 + 6615, "1949-06-01T00:00:00Z (profiles : 1)"},
        {6 * 100000 + 6615, "2500-01-01T00:00:00Z (profiles : 1)"}},
       "TIME",
       {"-214", "20605", "200884"}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    HvTest::WriteFile(dir.File("in.txt"), OdvFile(c.entries));
    const auto outcome = Convert({"odv-lion.par", "in.txt", "odv", "out.nc"});
    ASSERT_EQ(outcome.status, 0) << c.what << outcome.out << outcome.err;
    Elements warnings;
    std::vector<std::string> messages;
    for (const auto& w : c.warnings)
    {
      warnings.push_back("warning=" + Error(w.first / 100000, w.first % 100000) + w.second);
      messages.push_back(Message(w.first / 100000, w.first % 100000, w.second));
    }
    Elements report = Report(outcome);
    ASSERT_GT(report.size(), warnings.size()) << c.what;
    EXPECT_EQ(Elements(report.begin(), report.begin() + static_cast<long>(warnings.size())), warnings) << c.what;
    EXPECT_EQ(report[warnings.size()], "status=ok") << c.what;
    EXPECT_EQ(LogMessages(), messages) << c.what;
    EXPECT_EQ(Values(dir.File("out.nc"), c.variable), c.values) << c.what;
  }

  // Every quality variable pairs its ten flag values, bytes, with the ten flag meanings.
  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  const std::regex quality(R"(\tbyte (\w+_QC)\()");
  int qualities = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), quality), end; it != end; ++it, ++qualities)
    EXPECT_NE(header.find("\t\t" + (*it)[1].str() + ":flag_values = 0b, 1b, 2b, 3b, 4b, 5b, 6b, 7b, 8b, 9b ;\n"),
              std::string::npos)
        << (*it)[1] << "\n" << header;
  EXPECT_EQ(qualities, 6) << header; // TIME, DEPTH, POSITION, DEPH, TEMP, PSAL
}

// Two sensors whose clocks differ by 6 s never share a date-time: the depth axis cannot be kept, so
// values of both depths share the one DEPTH column, DEPH telling them apart, and the warning says so.
TEST_F(HvAppConverterTest, SensorsThatNeverShareADateTimeDropTheDepthAxisWithAPlainWarning)
{
  HvTest::WriteFile(dir.File("apart.txt"),
                    MedatlasFile({{20, 3000, 2700, {{"000000", "13.100"}, {"010000", "13.200"}}},
                                  {100, 3000, 2700, {{"000006", "12.000"}, {"010006", "12.100"}}}}));
  const auto outcome = Convert({"medatlas-lion.par", "apart.txt", "medatlas", "out.nc"});
  ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "warning=The depths of the profiles do not match their levels: the DEPTH axis is written "
                       "without values; values of different depths share DEPTH columns, and the DEPH variable "
                       "gives each value's depth");
  // Seconds after midnight of each TIME (20605 days after 1950-01-01).
  std::vector<long> seconds;
  for (const std::string& v : Values(dir.File("out.nc"), "TIME", "-p 9,17"))
    seconds.push_back(std::lround((std::strtod(v.c_str(), nullptr) - 20605) * 86400));
  EXPECT_EQ(seconds, (std::vector<long>{0, 6, 3600, 3606}));
  EXPECT_EQ(Values(dir.File("out.nc"), "DEPTH"), (std::vector<std::string>{"_"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "DEPH"), (std::vector<std::string>{"20", "100", "20", "100"}));
  EXPECT_EQ(Values(dir.File("out.nc"), "TEMP"), (std::vector<std::string>{"13.1", "12", "13.2", "12.1"}));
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

// A parameter file may come from outside: what it includes is a regular file of its own folder,
// never one that a path or a link leads to elsewhere, and never one that the run would wait on.
TEST_F(HvAppConverterTest, IncludeNamesARegularFileOfTheParameterFilesOwnFolder)
{
  fs::create_directory(dir.File("params"));
  fs::create_directory(dir.File("params/sub"));
  HvTest::WriteFile(dir.File("secret.par"), "title {SECRET}\n");
  HvTest::WriteFile(dir.File("params/sub/more.par"), "title {SECRET}\n");
  fs::create_symlink("../secret.par", dir.File("params/link.par"));
  ASSERT_EQ(mkfifo(dir.File("params/fifo.par").c_str(), 0600), 0);
  const std::string parameters = HvTest::ReadFile(dir.File("odv-lion.par"));
  const struct
  {
    std::string include;
    int system;
    int number;
    std::string complement;
    char swapped; // what takes the include's place at its open: l a link to the secret file, f a fifo
  } cases[] = {
      {"../secret.par", 1, 16980, "../secret.par", 0},
      {dir.File("secret.par"), 1, 16980, dir.File("secret.par"), 0},
      {"sub/more.par", 1, 16980, "sub/more.par", 0},
      {"link.par", 4, 216, "params/link.par", 0},
      {"fifo.par", 4, 216, "params/fifo.par", 0},
      {"sub", 4, 216, "params/sub", 0},
      {"", 4, 216, "params/", 0},
      {"swapped.par", 4, 216, "params/swapped.par", 'l'},
      {"swapped.par", 4, 216, "params/swapped.par", 'f'},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.include + " " + c.swapped);
    ClearRun();
    std::string run = parameters;
    run.replace(run.find("include {oceansites-common.par}"), 31, "include {" + c.include + "}");
    HvTest::WriteFile(dir.File("params/run.par"), run);
    fs::remove(dir.File("bait"));
    fs::remove(dir.File("params/swapped.par")); // what the case before swapped in
    HvTest::WriteFile(dir.File("params/swapped.par"), "title {included}\n");
    if (c.swapped == 'l')
      fs::create_symlink("../secret.par", dir.File("bait"));
    if (c.swapped == 'f')
    {
      ASSERT_EQ(mkfifo(dir.File("bait").c_str(), 0600), 0);
    }
    const auto outcome = Convert({"params/run.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
      if (c.swapped != 0)
        PreloadFaults({{"HV_TEST_SWAP_FILE", "/swapped.par"}, {"HV_TEST_SWAP_WITH", dir.File("bait")}});
    });
    EXPECT_EQ(outcome.status, 255);
    std::vector<std::string> chain = {Message(c.system, c.number, c.complement)};
    if (c.system == 4)
      chain.push_back(Message(4, 206));
    for (const int context : {16913, 16911, 16909})
      chain.push_back(Message(1, context));
    EXPECT_EQ(LogMessages(), chain);
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(c.system, c.number) + c.complement, "status=ko"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

// An include value with line breaks (or any control character) cannot write lines of its choosing
// into the log: one message is one block, whatever its complement holds.
TEST_F(HvAppConverterTest, AValueFromAParameterFileCannotForgeLogLines)
{
  const std::string forged = "x\n\n--- 01/01/2000 00:00:00 ----\nforged 1.0 1\n00199999 forged line\n";
  const std::string escaped = "x\\x0A\\x0A--- 01/01/2000 00:00:00 ----\\x0Aforged 1.0 1\\x0A00199999 forged line\\x0A";
  // With a slash the value is refused as it stands; without one, the file it names is missing.
  const struct
  {
    std::string include;
    std::vector<std::string> messages;
  } cases[] = {
      {forged, {Message(1, 16980, escaped), Message(1, 16913)}},
      {HvStcTools_ReplaceAll(forged, "/", "."),
       {Message(4, 205, "./" + HvStcTools_ReplaceAll(escaped, "/", ".")), Message(4, 206), Message(1, 16913)}},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    std::string run = HvTest::ReadFile(dir.File("odv-lion.par"));
    run.replace(run.find("include {oceansites-common.par}"), 31, "include {" + c.include + "}");
    HvTest::WriteFile(dir.File("run.par"), run);
    EXPECT_EQ(Convert({"run.par", "odv-lion.txt", "odv", "out.nc"}).status, 255);
    std::vector<std::string> expected = c.messages;
    expected.push_back(Message(1, 16911));
    expected.push_back(Message(1, 16909));
    EXPECT_EQ(LogMessages(), expected);
    // As many blocks as messages, and no line of the value's own.
    std::vector<std::string> lines;
    HvStcTools_Split(HvTest::ReadFile(dir.File("log/converter.log")), '\n', lines, 1);
    const auto isHead = [](const std::string& line) { return line.rfind("--- ", 0) == 0; };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isHead), static_cast<long>(expected.size()));
    for (const std::string& line : lines)
      EXPECT_TRUE(line.rfind("forged", 0) != 0 && line.rfind("00199999", 0) != 0) << line;
  }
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
    ClearRun();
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
    ClearRun();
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

// The log path another user replaced by a link to one of the account's files (in a folder that
// user may write), before the run or at the very moment of its open: nothing is written through
// it, the start-up fails on the error stream.
TEST_F(HvAppConverterTest, ALogPathThatIsALinkOrSwappedForOneAtItsOpenFailsTheStartUp)
{
  const std::string log = dir.File("log/converter.log");
  const std::string precious = dir.File("precious");
  const std::string bait = dir.File("bait");
  const std::string kept = "the account's own file\n";
  const struct
  {
    const char* what;
    std::function<void()> plant;
    bool swapped; // the bait takes the log path at its open
    int number;
  } cases[] = {
      {"a symbolic link to another file", [&] { fs::create_symlink(precious, log); }, false, 311},
      {"a hard link of another file", [&] { fs::create_hard_link(precious, log); }, false, 313},
      {"swapped for a symbolic link", [&] { HvTest::WriteFile(log, ""); fs::create_symlink(precious, bait); }, true,
       311},
      {"swapped for a hard link", [&] { HvTest::WriteFile(log, ""); fs::create_hard_link(precious, bait); }, true,
       313},
      // Opened without waiting: a fifo that nobody reads cannot be opened for writing.
      {"swapped for a fifo", [&] { HvTest::WriteFile(log, ""); ASSERT_EQ(mkfifo(bait.c_str(), 0600), 0); }, true,
       301},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    fs::remove(bait);
    HvTest::WriteFile(precious, kept);
    c.plant();
    const bool swapped = c.swapped;
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
      if (swapped)
        PreloadFaults({{"HV_TEST_SWAP_FILE", "/log/converter.log"}, {"HV_TEST_SWAP_WITH", bait}});
    });
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(Messages(outcome.err), (std::vector<std::string>{Message(4, c.number, log), Message(4, 302),
                                                              Message(1, 16901), Message(1, 16903)}));
    EXPECT_EQ(HvTest::ReadFile(precious), kept);
    EXPECT_TRUE(ReportFiles().empty());
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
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
  // No folder to write the new file in: the path and the system's reason, before the input is read.
  const std::string noFolder = output + " : No such file or directory";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16962, noFolder), Message(1, 16920),
                                                     Message(1, 16911), Message(1, 16909)}));
  EXPECT_EQ(Report(noOutput), (Elements{"error=" + Error(1, 16962) + noFolder, "status=ko"}));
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

// A read that the system refuses (a failing disk, a network file system, a folder given as the
// input) fails the run on a message that says so, whether it comes at the start, inside a line or
// between two lines: never as the end of the file, the read data taken for the whole input.
TEST_F(HvAppConverterTest, AReadThatTheSystemRefusesFailsTheRunAndSaysSo)
{
  WriteManyProfiles("many.txt", 2000);
  const std::string many = HvTest::ReadFile(dir.File("many.txt"));
  // Past the stream's first buffer, so that the fault comes with a refill.
  const std::size_t lineStart = many.find('\n', 300000) + 1;
  ASSERT_LT(lineStart + 10, many.size());
  fs::create_directory(dir.File("folder.txt"));
  const struct
  {
    std::vector<std::string> args;
    long faultAt;           // -1: no fault put in
    std::string reason;
    std::string context;    // the run's step that failed
  } cases[] = {
      {{"odv-lion.par", "many.txt", "odv", "out.nc"}, 0, "Input/output error", "00116919"},
      {{"odv-lion.par", "many.txt", "odv", "out.nc"}, static_cast<long>(lineStart), "Input/output error", "00116919"},
      {{"odv-lion.par", "many.txt", "odv", "out.nc"}, static_cast<long>(lineStart + 10), "Input/output error",
       "00116919"},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, 0, "Input/output error", "00116915"},
      {{"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"}, 2000, "Input/output error", "00116915"},
      {{"odv-lion.par", "folder.txt", "odv", "out.nc"}, -1, "Is a directory", "00116919"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.args[1] + " " + std::to_string(c.faultAt));
    ClearRun();
    const std::string file = c.args[1];
    const long faultAt = c.faultAt;
    const auto outcome = Convert(c.args, true, [&] {
      if (faultAt >= 0)
        PreloadFaults({{"HV_TEST_READ_FAULT_FILE", "/" + file}, {"HV_TEST_READ_FAULT_AT", std::to_string(faultAt)}});
    });
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "");
    const std::string first = Message(6, 3121, file + " : " + c.reason + " (line : ");
    const Elements report = Report(outcome);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].rfind("error=" + first.substr(9), 0), 0u) << report[0];
    EXPECT_EQ(report[1], "status=ko");
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].rfind(first, 0), 0u) << messages[0];
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}), (std::vector<std::string>{c.context, "00116911", "00116909"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

TEST_F(HvAppConverterTest, InputsWithoutEndOrTooLargeFailTheRunWithANumberedMessage)
{
  const std::string longestLine = std::to_string(std::size_t(1) << 20) + " (line : 1)";
  const std::uintmax_t largestFile = std::uintmax_t(64) << 20;
  const struct
  {
    std::vector<std::string> args;
    std::string message; // the first one
    std::string context; // the run's step that failed
  } cases[] = {
      {{"odv-lion.par", "/dev/zero", "odv", "out.nc"}, Message(6, 3120, longestLine), "00116919"},
      {{"medatlas-lion.par", SparseFile("long.txt", 2 << 20), "medatlas", "out.nc"}, Message(6, 3120, longestLine),
       "00116915"},
      {{"/dev/zero", "medatlas-lion.txt", "medatlas", "out.nc"}, Message(4, 215, "/dev/zero"), "00116913"},
      {{SparseFile("huge.par", largestFile + 1), "odv-lion.txt", "odv", "out.nc"}, Message(4, 215, "huge.par"),
       "00116913"},
  };
  for (const auto& c : cases)
  {
    ClearRun();
    const auto outcome = Convert(c.args);
    EXPECT_EQ(outcome.status, 255) << c.message;
    EXPECT_EQ(outcome.err, "") << c.message;
    EXPECT_EQ(Report(outcome), (Elements{"error=" + c.message.substr(9), "status=ko"}));
    const auto messages = LogMessages();
    ASSERT_GE(messages.size(), 4u) << c.message;
    EXPECT_EQ(messages[0], c.message);
    EXPECT_EQ(Numbers({messages.end() - 3, messages.end()}), (std::vector<std::string>{c.context, "00116911", "00116909"}));
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }

  // A global configuration without end fails the start-up, on the error stream.
  fs::remove(dir.File("converter.conf"));
  fs::create_symlink("/dev/zero", dir.File("converter.conf"));
  const auto configuration = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(configuration.status, 255);
  EXPECT_EQ(configuration.out, "");
  EXPECT_EQ(Numbers(Messages(configuration.err)),
            (std::vector<std::string>{"00400215", "00400206", "00400003", "00400101", "00116903"}))
      << configuration.err;
  EXPECT_NE(configuration.err.find("Can't access configuration file\n"), std::string::npos);
}

TEST_F(HvAppConverterTest, RunningOutOfMemoryIsANumberedFailure)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer maps more memory than any limit allows";
#endif
  // Far more than a conversion of the examples needs, less than a parameter file may hold.
  dataLimit = 32 << 20;
  const auto converted = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"});
  EXPECT_EQ(converted.status, 0) << converted.err;
  fs::remove(ReportFiles().at(0));
  fs::remove(dir.File("log/converter.log"));
  fs::remove(dir.File("out.nc"));

  const auto outcome = Convert({"/dev/zero", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16940), "status=ko"}));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16940)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));

  // Before the run, while the global configuration is read: its own failure.
  fs::remove(dir.File("converter.conf"));
  fs::create_symlink("/dev/zero", dir.File("converter.conf"));
  const auto configuration = Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc"});
  EXPECT_EQ(configuration.status, 255);
  EXPECT_EQ(Numbers(Messages(configuration.err)), (std::vector<std::string>{"00400112", "00400101", "00116903"}))
      << configuration.err;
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
    ASSERT_TRUE(WaitsForInput(writer));
  }
  // Still running: not ended, or ended but not yet waited for.
  bool Running() { return !HvTest::Ended(child); }
  // Until the program has taken all that was written into the input (the descriptor of either of
  // its ends) and waits in a read for more; false when it does not within ten seconds.
  bool WaitsForInput(int input)
  {
    return HvTest::WaitFor([&] {
      int unread = -1;
      return ioctl(input, FIONREAD, &unread) == 0 && unread == 0 && HvTest::BlockedIn(child, SYS_read);
    });
  }
  // Until the program waits in the open of a fifo that no writer has opened.
  bool WaitsForAWriter()
  {
    return HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_openat); });
  }
  // Sends the signal (by send) once the program is blocked, then waits for its end; false when it is
  // still running after ten seconds.
  bool StopWith(const std::function<void()>& send)
  {
    send();
    return HvTest::WaitFor([&] { return !Running(); });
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
  // Waiting after whole lines, or inside a line: the half line it holds is no line to read.
  for (const bool insideALine : {false, true})
  {
    SCOPED_TRACE(insideALine);
    ClearRun();
    fs::remove(dir.File("input.fifo"));
    // A MEDATLAS input must be a regular file: the ODV input is read through the pipe.
    StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
    if (insideALine)
    {
      const std::size_t half = rest.find(';', rest.find(';') + 1);
      ASSERT_EQ(write(writer, rest.data(), half), static_cast<ssize_t>(half));
      ASSERT_TRUE(WaitsForInput(writer));
    }
    ASSERT_TRUE(Running());
    kill(child, SIGTERM);
    const auto outcome = Wait(child, outFd, errFd);
    close(writer);
    EXPECT_EQ(outcome.err, "");
    ExpectStoppedBySignal(outcome, SIGTERM, "00116919");
  }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalReleasesAReadFromATerminal)
{
  // The input is the other end of a pseudo-terminal, typed into up to the first data lines.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  child = Start({"odv-lion.par", ptsname(terminal), "odv", "out.nc"}, outFd, errFd);
  const std::string text = HvTest::ReadFile(dir.File("odv-lion.txt"));
  std::size_t typed = 0;
  for (int i = 0; i < 6; ++i)
    typed = text.find('\n', typed) + 1;
  ASSERT_EQ(write(terminal, text.data(), typed), static_cast<ssize_t>(typed));
  // The terminal's side of the program, to see its input queue.
  const int side = open(ptsname(terminal), O_RDONLY | O_NOCTTY);
  ASSERT_GE(side, 0);
  EXPECT_TRUE(WaitsForInput(side));
  close(side);
  ASSERT_TRUE(Running());
  const bool stopped = StopWith([&] { kill(child, SIGTERM); });
  if (!stopped)
    kill(child, SIGKILL);
  EXPECT_TRUE(stopped);
  const auto outcome = Wait(child, outFd, errFd);
  close(terminal);
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
}

TEST_F(HvAppConverterSignalTest, InterruptSignalIsIgnored)
{
  // The ODV input is read once (a MEDATLAS input is opened twice: checked, then read).
  StartOnPipe("odv-lion.par", "odv-lion.txt", "odv", 6);
  // Sent while it waits for input: had they their default action, it would end by them.
  kill(child, SIGINT);
  kill(child, SIGQUIT);
  ASSERT_EQ(write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(writer);
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
}
// The output path: the new file is written under a temporary name beside it and takes its place
// only when complete; what is at the path otherwise stays as it was.
using HvAppOutputTest = HvAppConverterTest;

TEST_F(HvAppOutputTest, FailedRunLeavesThePathAsItWasAndNoTemporaryFile)
{
  HvTest::WriteFile(dir.File("slash.txt"), HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("medatlas-lion.txt")),
                                                                  "*TEMP SEA", "*T/MP SEA"));
  WriteManyProfiles("many.txt", 50000);
  const std::string previous = "a previous output\n";
  const struct
  {
    const char* what;
    std::vector<std::string> args;
    rlim_t limit;
    int status;
    std::string first; // the first message, up to the temporary file's process id
    bool errnoLine;    // a system call failed
  } cases[] = {
      {"a code that cannot name a variable", {"medatlas-lion.par", "slash.txt", "medatlas", "out.nc"},
       RLIM_INFINITY, 255, Message(6, 6620, "T/MP"), false},
      // The library stops the process while the file is defined: status 3, but the failure road.
      {"a file-size limit below the header", {"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, 2048, 3,
       Message(6, 109, "File too large : ./.out.nc."), true},
      {"a file-size limit within the data", {"odv-lion.par", "many.txt", "odv", "out.nc"}, 1024000, 255,
       Message(6, 102, "File too large"), true},
  };
  for (const auto& c : cases)
    for (const bool existed : {true, false})
    {
      SCOPED_TRACE(std::string(c.what) + (existed ? ", over a previous output" : ", no previous output"));
      ClearRun();
      if (existed)
        HvTest::WriteFile(dir.File("out.nc"), previous);
      fileSizeLimit = c.limit;
      const auto outcome = Convert(c.args);
      fileSizeLimit = RLIM_INFINITY;
      EXPECT_EQ(outcome.status, c.status) << outcome.err;
      if (existed)
      {
        EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
      }
      else
      {
        EXPECT_FALSE(fs::exists(dir.File("out.nc")));
      }
      EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
      const auto messages = LogMessages();
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages[0].rfind(c.first, 0), 0u) << messages[0];
      // The report is complete: the first error, status "ko", closed.
      EXPECT_EQ(Report(outcome), (Elements{"error=" + messages[0].substr(9), "status=ko"}));
      // An "Errno" line only where a system call failed: not for what the library looked for
      // while it opened the output.
      EXPECT_EQ(HvTest::ReadFile(dir.File("log/converter.log")).find("Errno") != std::string::npos, c.errnoLine);
    }
}

TEST_F(HvAppOutputTest, PathThatIsNoRegularFileOrALinkToNothingIsRefusedAndKept)
{
  ASSERT_EQ(mkfifo(dir.File("out.fifo").c_str(), 0600), 0);
  fs::create_directory(dir.File("out.dir"));
  const int listening = HvTest::BoundSocket(dir.File("out.sock"));
  ASSERT_GE(listening, 0);
  // A device node of its own where the system lets the user make one (as root: the case where a
  // device would be replaced), else a link to one in a folder that the user may not write.
  if (mknod(dir.File("out.dev").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    fs::create_symlink("/dev/null", dir.File("out.dev"));
  fs::create_symlink("out.dev", dir.File("device.nc"));
  fs::create_symlink("missing.nc", dir.File("nothing.nc"));
  fs::create_symlink("nofolder/out.nc", dir.File("nofolder.nc"));

  const struct
  {
    std::string path;
    int message;
  } cases[] = {
      {"out.fifo", 16921},   {"out.dir", 16921},    {"out.sock", 16921},  {"out.dev", 16921},
      {"device.nc", 16921},  {"nothing.nc", 16922}, {"nofolder.nc", 16922},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    ClearRun();
    const std::string path = dir.File(c.path);
    struct stat before = {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    const std::string link = fs::is_symlink(path) ? fs::read_symlink(path).string() : "";

    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", c.path});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, c.message, c.path), Message(1, 16920),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, c.message) + c.path, "status=ko"}));
    // A refused kind of file is no failed system call: no "Errno" line.
    EXPECT_EQ(HvTest::ReadFile(dir.File("log/converter.log")).find("Errno"), std::string::npos);
    struct stat after = {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::is_symlink(path) ? fs::read_symlink(path).string() : "", link);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
  }
  close(listening);
  // Nothing was created where the links lead.
  EXPECT_FALSE(fs::exists(dir.File("missing.nc")));
  EXPECT_FALSE(fs::exists(dir.File("nofolder")));
}

TEST_F(HvAppOutputTest, SymbolicLinkIsWrittenThroughAndStays)
{
  fs::create_directory(dir.File("runs"));
  fs::create_symlink("runs/target.nc", dir.File("latest.nc"));
  fs::create_symlink("latest.nc", dir.File("chain.nc"));
  for (const std::string name : {"latest", "chain"})
  {
    SCOPED_TRACE(name);
    ClearRun();
    HvTest::WriteFile(dir.File("runs/target.nc"), "a previous output\n");
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", name + ".nc"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(fs::read_symlink(dir.File("latest.nc")), "runs/target.nc");
    EXPECT_EQ(fs::read_symlink(dir.File("chain.nc")), "latest.nc");
    // The file has the name it was written under as its id.
    EXPECT_NE(Run("ncdump -h " + dir.File("runs/target.nc")).find(":id = \"" + name + "\" ;"), std::string::npos);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    EXPECT_EQ(TemporaryFiles(dir.File("runs")), std::vector<std::string>());
  }

  // A new file gets the permissions of any file the user creates.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(Convert({"odv-lion.par", "odv-lion.txt", "odv", "new.nc"}).status, 0);
  EXPECT_EQ(fs::status(dir.File("new.nc")).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(HvAppOutputTest, OutputThatIsAFileTheRunOrTheInstallationReadsIsRefused)
{
  fs::create_directory(dir.File("sub"));
  fs::create_symlink("odv-lion.txt", dir.File("input-link.txt"));
  fs::create_hard_link(dir.File("odv-lion.txt"), dir.File("input-hard.txt"));
  // Copies of the message catalogues and of the program, so that a fault here harms nothing of the
  // build; one catalogue also under another name, in another folder.
  fs::copy(HvTest::CatalogueDir(), dir.File("catalogues"));
  fs::create_hard_link(dir.File("catalogues/HvSysIndex.cat"), dir.File("index.cat"));
  WriteConfiguration(dir.File("reports"), dir.File("log/converter.log"), dir.File("catalogues"));
  fs::create_directory(dir.File("bin"));
  program = dir.File("bin/ocean-timeseries-converter");
  fs::copy_file(k_program, program);
  // The global configuration includes a second file, as an installation may.
  HvTest::WriteFile(dir.File("extra.conf"), "UNUSED {1}\n");
  HvTest::WriteFile(dir.File("converter.conf"),
                    HvTest::ReadFile(dir.File("converter.conf")) + "INCLUDE {" + dir.File("extra.conf") + "}\n");
  const std::vector<std::string> kept = {"odv-lion.txt", "odv-lion.par", "oceansites-common.par", "converter.conf",
                                         "extra.conf", "catalogues/HvSysIndex.cat", "catalogues/HvAppError.en.cat",
                                         "bin/ocean-timeseries-converter"};
  std::vector<std::string> contents;
  for (const auto& name : kept)
    contents.push_back(HvTest::ReadFile(dir.File(name)));
  const struct
  {
    std::string path;
    int message;
  } cases[] = {
      {"odv-lion.txt", 16923},        {"./odv-lion.txt", 16923},        {"sub/../odv-lion.txt", 16923},
      {"input-link.txt", 16923},      {"input-hard.txt", 16923},        {"odv-lion.par", 16924},
      {dir.File("odv-lion.par"), 16924}, {"oceansites-common.par", 16931}, {"log/converter.log", 16932},
      {"converter.conf", 16933},      {"extra.conf", 16933},
      // Every later run reads the catalogues: none of them, nor a new file in their folder.
      {"catalogues/HvSysIndex.cat", 16934}, {"catalogues/HvAppError.en.cat", 16934}, {"catalogues/new.nc", 16934},
      {"index.cat", 16934},           {"bin/ocean-timeseries-converter", 16935},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    ClearRun();
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", c.path});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, c.message, c.path), Message(1, 16920),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, c.message) + c.path, "status=ko"}));
    // Told by name: a replaced file would be dumped whole.
    for (std::size_t i = 0; i < kept.size(); ++i)
      EXPECT_TRUE(HvTest::ReadFile(dir.File(kept[i])) == contents[i]) << kept[i] << " changed";
    EXPECT_TRUE(fs::is_symlink(dir.File("input-link.txt")));
    EXPECT_FALSE(fs::exists(dir.File("catalogues/new.nc")));
    for (const char* folder : {"", "catalogues", "bin"})
      EXPECT_EQ(TemporaryFiles(dir.File(folder)), std::vector<std::string>()) << folder;
  }
}

// One deep profile among many one-line profiles makes a TIME x DEPTH grid of profiles x levels
// cells from a few values: more than 100 cells for each value read are refused before the output
// is defined, the output path left as it was.
TEST_F(HvAppOutputTest, AGridFarLargerThanItsValuesIsRefusedBeforeTheOutputIsDefined)
{
  // A profile of 200 depths, then one-line profiles, one a second: only depths, one value a line.
  const auto write = [&](int oneLineProfiles) {
    const std::string example = HvTest::ReadFile(dir.File("odv-lion.txt"));
    std::string text = example.substr(0, example.find('\n', example.find("Cruise;")) + 1);
    char line[160];
    const auto add = [&](int second, int depth) {
      std::snprintf(line, sizeof line,
                    "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T00:%02d:%02d;1;%d;1;;;;\n",
                    second / 60, second % 60, depth);
      text += line;
    };
    for (int depth = 1; depth <= 200; ++depth)
      add(0, depth);
    for (int second = 1; second <= oneLineProfiles; ++second)
      add(second, 1);
    HvTest::WriteFile(dir.File("grid.txt"), text);
  };
  const std::string previous = "a previous output\n";

  // 199 profiles x 200 levels = 39800 cells for 398 values: 100 a value, the most there may be.
  ClearRun();
  write(198);
  const auto most = Convert({"odv-lion.par", "grid.txt", "odv", "out.nc"});
  EXPECT_EQ(most.status, 0) << most.err;
  const std::string header = Run("ncdump -h " + dir.File("out.nc"));
  EXPECT_NE(header.find("TIME = UNLIMITED ; // (199 currently)"), std::string::npos) << header;
  EXPECT_NE(header.find("DEPTH = 200 ;"), std::string::npos) << header;

  // One profile more: 40000 cells for 399 values.
  ClearRun();
  write(199);
  HvTest::WriteFile(dir.File("out.nc"), previous);
  const auto over = Convert({"odv-lion.par", "grid.txt", "odv", "out.nc"});
  EXPECT_EQ(over.status, 255);
  const std::string grid = "200 x 200 = 40000 cells, 399 values";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(6, 6630, grid), Message(6, 6603), Message(1, 16920),
                                                     Message(1, 16911), Message(1, 16909)}));
  EXPECT_EQ(Report(over), (Elements{"error=" + Error(6, 6630) + grid, "status=ko"}));
  EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
  EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
}

// An output larger than the free space where it is written is refused before it takes any room:
// the free space of the folder that the file is written in, the final folder of a link's target.
TEST_F(HvAppOutputTest, AnOutputLargerThanTheFreeSpaceOfItsFolderIsRefused)
{
  fs::create_directory(dir.File("runs"));
  fs::create_symlink("runs/target.nc", dir.File("latest.nc"));
  // The example's values: 3 profiles (TIME, TIME_QC, LATITUDE, LONGITUDE, POSITION_QC: 18 bytes
  // each), 2 levels (DEPTH, DEPTH_QC: 5 bytes each), 3 parameters of 6 bytes a cell.
  const std::string bytes = "172";
  const struct
  {
    std::string output;
    std::string free; // in the folder runs
    bool refused;
  } cases[] = {
      {"runs/out.nc", "171", true},
      {"runs/out.nc", "172", false},
      {"latest.nc", "0", true},
      {"out.nc", "0", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.output + " " + c.free);
    ClearRun();
    const std::string previous = "a previous output\n";
    for (const char* path : {"runs/out.nc", "runs/target.nc", "out.nc"})
      HvTest::WriteFile(dir.File(path), previous);
    const std::string free = c.free;
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", c.output}, true, [&] {
      PreloadFaults({{"HV_TEST_FREE_SPACE_FOLDER", "runs"}, {"HV_TEST_FREE_SPACE", free}});
    });
    if (!c.refused)
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(HvTest::ReadFile(dir.File(c.output)), previous);
      continue;
    }
    EXPECT_EQ(outcome.status, 255);
    const std::string complement = c.output + " : " + bytes + " bytes, " + c.free + " free";
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(6, 6631, complement), Message(6, 6603),
                                                       Message(1, 16920), Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(6, 6631) + complement, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(dir.File(c.output)), previous);
    EXPECT_EQ(TemporaryFiles(dir.File("runs")), std::vector<std::string>());
  }
}

TEST_F(HvAppOutputTest, ConcurrentRunsToOnePathLeaveOneCompleteOutput)
{
  WriteManyProfiles("many.txt", 50000);
  fs::create_directory(dir.File("single"));
  ASSERT_EQ(Convert({"odv-lion.par", "many.txt", "odv", "single/out.nc"}).status, 0);
  const std::string single = Dump(dir.File("single/out.nc"));
  ASSERT_NE(single.find("TIME = UNLIMITED ; // (50000 currently)"), std::string::npos) << single.substr(0, 400);

  struct Started
  {
    pid_t child;
    int outFd;
    int errFd;
    bool held;
  };
  // Eight runs at once, each held in the middle of its write until all eight are: then each has a
  // file of its own, and they go on together. A run that ends before it is caught (a busy machine)
  // costs one more round.
  bool caught = false;
  for (int round = 0; round < 3 && !caught; ++round)
  {
    SCOPED_TRACE(round);
    fs::remove(dir.File("out.nc"));
    std::vector<Started> runs(8);
    for (auto& run : runs)
    {
      run.child = Start({"odv-lion.par", "many.txt", "odv", "out.nc"}, run.outFd, run.errFd);
      run.held = false;
    }
    int held = 0;
    bool missed = false;
    // Each run held as soon as its temporary file is seen.
    HvTest::WaitFor(
        [&] {
          for (auto& run : runs)
          {
            if (run.held)
              continue;
            if (fs::exists(dir.File(".out.nc." + std::to_string(run.child) + ".tmp")))
            {
              kill(run.child, SIGSTOP);
              run.held = true;
              ++held;
            }
            else if (HvTest::Ended(run.child))
            {
              missed = true;
            }
          }
          return held == 8 || missed;
        },
        std::chrono::seconds(60), std::chrono::microseconds(100));
    caught = held == 8;
    if (caught)
    {
      EXPECT_EQ(TemporaryFiles(dir.Path()).size(), 8u);
    }
    for (auto& run : runs)
      if (run.held)
        kill(run.child, SIGCONT);
    for (auto& run : runs)
    {
      const auto outcome = Wait(run.child, run.outFd, run.errFd);
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(outcome.out.find("<status>ok</status>"), std::string::npos);
    }
    // Told by the first line that differs: the dumps are too long to be shown whole.
    const std::string merged = Dump(dir.File("out.nc"));
    std::size_t line = 0;
    std::size_t at = 0;
    while (at < merged.size() && at < single.size() && merged[at] == single[at])
      if (merged[at++] == '\n')
        ++line;
    if (merged != single)
      ADD_FAILURE() << "line " << line << ": " << merged.substr(merged.rfind('\n', at) + 1, 200) << "\nwhere\n"
                    << single.substr(single.rfind('\n', at) + 1, 200);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
  }
  EXPECT_TRUE(caught) << "the eight runs were never all in their write at once";
}

TEST_F(HvAppConverterSignalTest, TerminationDuringTheWriteLeavesThePreviousOrTheCompleteOutput)
{
  WriteManyProfiles("many.txt", 50000);
  const std::string previous = "a previous output\n";
  // Moments of the write, told by the temporary file: created, written to, a third written.
  const std::uintmax_t sizes[] = {0, 1, 1000000};
  int stopped = 0;
  for (const std::uintmax_t size : sizes)
  {
    SCOPED_TRACE(size);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), previous);
    child = Start({"odv-lion.par", "many.txt", "odv", "out.nc"}, outFd, errFd);
    const std::string temporary = dir.File(".out.nc." + std::to_string(child) + ".tmp");
    // The signal as soon as the temporary file is seen at that size, unless the run ended first.
    HvTest::WaitFor(
        [&] {
          std::error_code error;
          const std::uintmax_t written = fs::file_size(temporary, error);
          if (error || written < size)
            return !Running();
          kill(child, SIGTERM);
          return true;
        },
        std::chrono::seconds(60), std::chrono::microseconds(200));
    const auto outcome = Wait(child, outFd, errFd);
    const Elements report = Report(outcome);
    if (outcome.status == 255)
    {
      ++stopped;
      EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
      EXPECT_EQ(report, (Elements{"error=" + Error(1, 16900) + "15", "status=ko"}));
    }
    else
    {
      // Too late for the signal: the whole new file.
      EXPECT_EQ(outcome.status, 0) << "signal " << outcome.signal << ": " << outcome.err;
      EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("TIME = UNLIMITED ; // (50000 currently)"),
                std::string::npos)
          << "log:\n" << HvTest::ReadFile(dir.File("log/converter.log"));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
  }
  // The write lasts long enough for the signal to come during it at least once.
  EXPECT_GE(stopped, 1);
}

TEST_F(HvAppConverterTest, AReportFileThatCannotBeWrittenIsReportedOnceAndTheRunFails)
{
  // Columns that no long name configures fill the report with warnings, which the log does not
  // take: the report file meets the file-size limit, the log stays below it.
  constexpr int k_columns = 40;
  std::string odv = HvTest::ReadFile(dir.File("odv-lion.txt"));
  std::string columns;
  for (int i = 0; i < k_columns; ++i)
    columns += ";Extra" + std::to_string(100 + i) + " [u];QV:FLAG";
  odv.insert(odv.find('\n', odv.find("Cruise;")), columns);
  // Dates that do not exist fail the run once the input is read, before the output is created: the
  // file-size limit then meets nothing but the report file.
  HvTest::WriteFile(dir.File("columns.txt"), HvStcTools_ReplaceAll(odv, "2006-06-01T", "2006-02-30T"));
  const auto outcome = Convert({"odv-lion.par", "columns.txt", "odv", "out.nc"}, true, [] {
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
  // Every warning in order, the report file's failure as the run's first error where it came,
  // one status.
  Elements elements = Parse(outcome.out);
  ASSERT_EQ(elements.size(), 3u + k_columns + 2);
  EXPECT_EQ(elements.back(), "status=ko");
  const auto error = std::find(elements.begin(), elements.end(), "error=" + Error(4, 1117) + files[0]);
  ASSERT_NE(error, elements.end());
  elements.erase(error);
  for (int i = 0; i < k_columns; ++i)
    EXPECT_EQ(elements[3 + i], "warning=" + Info(6, 10901) + "Extra" + std::to_string(100 + i));

  const auto messages = LogMessages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], Message(4, 1117, files[0]));
  const auto numbers = Numbers(messages);
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), "00401117"), 1) << outcome.err.substr(0, 4000);
  // The file-size limit signal that the report file met is that file's failure, not a second one.
  EXPECT_EQ(std::find(messages.begin(), messages.end(), Message(1, 16900, std::to_string(SIGXFSZ))), messages.end());
  EXPECT_EQ(messages.back(), Message(1, 16909));
  EXPECT_EQ(outcome.err, "");
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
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

// Wherever the run waits on a fifo (the parameter file, the input): in its open while no writer has
// opened it, or in its first read once one has. The read that the signal ends meets the end of its
// input: the signal, not that end, is the run's first error.
TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAnOpenOrAFirstReadThatWaits)
{
  ASSERT_EQ(mkfifo(dir.File("input.fifo").c_str(), 0600), 0);
  const struct
  {
    std::vector<std::string> args;
    std::string context;
  } cases[] = {
      {{"input.fifo", "odv-lion.txt", "odv", "out.nc"}, "00116913"},
      {{"odv-lion.par", "input.fifo", "odv", "out.nc"}, "00116919"},
  };
  for (const bool writerOpens : {false, true})
    for (const auto& c : cases)
    {
      SCOPED_TRACE(c.context + (writerOpens ? " in its first read" : " in its open"));
      ClearRun();
      child = Start(c.args, outFd, errFd);
      if (writerOpens)
      {
        // Open once the program has opened its end, which it reads next.
        writer = open(dir.File("input.fifo").c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
      }
      else
      {
        ASSERT_TRUE(WaitsForAWriter());
      }
      kill(child, SIGTERM);
      const auto outcome = Wait(child, outFd, errFd);
      if (writerOpens)
        close(writer);
      ExpectStoppedBySignal(outcome, SIGTERM, c.context);
    }
}

TEST_F(HvAppConverterSignalTest, TerminationSignalEndsAWriteToAStandardOutputThatNobodyReads)
{
  // A report larger than the pipe: the program blocks writing it while nobody reads.
  const std::string option(100000, 'y');
  child = Start({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, outFd, errFd);
  ASSERT_TRUE(HvTest::WaitFor([&] { return HvTest::BlockedIn(child, SYS_write); }));
  // One signal ends the run before anything was read: every later write goes nowhere.
  EXPECT_TRUE(StopWith([&] { kill(child, SIGTERM); }));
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
// The rename of the new file over the output is the one point where a run succeeds. A failure
// before it leaves the path as it was, one status "ko" and exit 255; a signal that comes at the
// rename or after it finds the run done: exit 0, one status "ok", the new file. A platform code of
// 5000 characters makes a long last line of the report, where its file may fail.
TEST_F(HvAppOutputTest, TheRenameIsTheOnePointWhereTheRunSucceeds)
{
  const std::string code(5000, 'P');
  HvTest::WriteFile(dir.File("long-code.txt"),
                    HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("odv-lion.txt")), "35MF;", code + ";"));
  const std::string previous = "a previous output\n";
  const struct
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> faults;
    std::string first;    // the run's first message ("00116928"), empty for a success
    bool reportFileWhole; // the report file holds what standard output shows
  } cases[] = {
      {"a termination signal at the rename", {{"HV_TEST_SIGNAL", "15"}, {"HV_TEST_SIGNAL_AT", "rename"}}, "", true},
      {"a termination signal just after the rename", {{"HV_TEST_SIGNAL", "15"}, {"HV_TEST_SIGNAL_AT", "renamed"}}, "",
       true},
      {"a rename that fails", {{"HV_TEST_RENAME_FAULT", "1"}}, "00116928", true},
      {"a report folder that fills up at the platform code",
       {{"HV_TEST_WRITE_FAULT_FILE", ".xml"}, {"HV_TEST_WRITE_FAULT_AT", "4000"}}, "00401117", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), previous);
    const auto outcome =
        Convert({"odv-lion.par", "long-code.txt", "odv", "out.nc"}, true, [&] { PreloadFaults(c.faults); });
    const Elements shown = Parse(outcome.out);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& e) { return e.rfind("status=", 0) == 0; }),
              1);
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string file = HvTest::ReadFile(files[0]);
    EXPECT_EQ(c.reportFileWhole ? outcome.out : outcome.out.substr(0, file.size()), file);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    const auto messages = LogMessages();
    if (c.first.empty())
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      ASSERT_GE(shown.size(), 6u);
      EXPECT_EQ(shown[3], "status=ok");
      EXPECT_EQ(shown[5], "wmo_platform_code=" + code);
      EXPECT_EQ(messages, std::vector<std::string>());
      EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find(":wmo_platform_code = \"" + code + "\" ;"),
                std::string::npos);
    }
    else
    {
      EXPECT_EQ(outcome.status, 255);
      EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages[0].substr(0, 8), c.first) << messages[0];
      EXPECT_EQ(Elements(shown.begin() + std::min<std::size_t>(3, shown.size()), shown.end()),
                (Elements{"error=" + HvStcReport::Escape(messages[0].substr(9)), "status=ko"}));
      EXPECT_EQ(file.find("<status>ok"), std::string::npos);
    }
  }
}

// A report file that cannot be written stops nothing of what the run has to say: its copy on
// standard output is the whole report, every deviation, the first error and one status "ko".
TEST_F(HvAppConverterTest, TheReportCopyIsWholeWhenItsFileCannotBeWritten)
{
  std::vector<std::pair<std::string, std::string>> samples;
  for (int minute = 0; minute < 45; ++minute)
    samples.push_back({"00" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + "00", "13.100"});
  HvTest::WriteFile(dir.File("deviant.txt"),
                    HvStcTools_ReplaceAll(MedatlasFile({{20, 3000, 2700, samples}}), " 111111\n", " 11111X\n"));
  const auto reference = Convert({"medatlas-lion.par", "deviant.txt", "medatlas", "out.nc"});
  const Elements listed = Report(reference);
  ASSERT_EQ(listed.size(), 47u) << reference.out.substr(0, 2000);

  const struct
  {
    const char* what;
    std::string input;
    rlim_t limit;
    std::vector<std::pair<std::string, std::string>> faults;
    int status;
    bool deviations; // else a clean input: the report file's failure is the first error
  } cases[] = {
      {"a file-size limit in the deviations", "deviant.txt", 1000, {}, 255, true},
      {"a full report folder", "medatlas-lion.txt", RLIM_INFINITY,
       {{"HV_TEST_WRITE_FAULT_FILE", ".xml"}, {"HV_TEST_WRITE_FAULT_AT", "0"}}, 255, false},
      {"a file-size limit of 0", "medatlas-lion.txt", 0, {}, 255, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    fileSizeLimit = c.limit;
    const auto outcome = Convert({"medatlas-lion.par", c.input, "medatlas", "out.nc"}, true, [&] {
      if (!c.faults.empty())
        PreloadFaults(c.faults);
    });
    fileSizeLimit = RLIM_INFINITY;
    EXPECT_EQ(outcome.status, c.status) << outcome.err.substr(0, 4000);
    const auto files = ReportFiles();
    ASSERT_EQ(files.size(), 1u);
    const Elements shown = Parse(outcome.out);
    ASSERT_GE(shown.size(), 3u) << outcome.out;
    EXPECT_EQ(Elements(shown.begin() + 3, shown.end()),
              c.deviations ? listed : (Elements{"error=" + Error(4, 1117) + files[0], "status=ko"}));
    // Told once: in the log, or on the error stream when the limit keeps the log from taking it.
    auto numbers = Numbers(LogMessages());
    const auto onErrorStream = Numbers(Messages(outcome.err));
    numbers.insert(numbers.end(), onErrorStream.begin(), onErrorStream.end());
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), "00401117"), 1) << outcome.err.substr(0, 4000);
    EXPECT_FALSE(fs::exists(dir.File("out.nc")));
  }
}

// A closed terminal or a dropped session (SIGHUP, here while the new file goes to the disk) stops
// the run like a termination, its temporary file removed; a run started to outlive its terminal
// (nohup, the signal ignored) goes on.
TEST_F(HvAppConverterSignalTest, HangUpEndsTheRunThroughTheFailureRoadUnlessIgnoredAtStart)
{
  for (const bool ignoredAtStart : {false, true})
  {
    SCOPED_TRACE(ignoredAtStart);
    ClearRun();
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
      if (ignoredAtStart)
        signal(SIGHUP, SIG_IGN);
      PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGHUP)}, {"HV_TEST_SIGNAL_AT", "sync"}});
    });
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
    const Elements report = Report(outcome);
    if (ignoredAtStart)
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      ASSERT_FALSE(report.empty());
      EXPECT_EQ(report[0], "status=ok");
      EXPECT_TRUE(fs::exists(dir.File("out.nc")));
    }
    else
    {
      EXPECT_EQ(outcome.status, 255) << outcome.err;
      EXPECT_EQ(report, (Elements{"error=" + Error(1, 16900) + std::to_string(SIGHUP), "status=ko"}));
      EXPECT_FALSE(fs::exists(dir.File("out.nc")));
    }
  }
}

// A temporary file that an earlier process of the same id left behind takes nothing from the run:
// another name is chosen, and the leftover is not touched.
TEST_F(HvAppOutputTest, AStaleTemporaryFileOfTheSameProcessIdGivesWayToAnotherName)
{
  const std::string left = "left by an earlier run\n";
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, true, [&] {
    // The program keeps this process's id.
    HvTest::WriteFile(dir.File(".out.nc." + std::to_string(getpid()) + ".tmp"), left);
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
  EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find("TIME = UNLIMITED ; // (3 currently)"), std::string::npos);
  const auto temporary = TemporaryFiles(dir.Path());
  ASSERT_EQ(temporary.size(), 1u);
  EXPECT_EQ(HvTest::ReadFile(dir.File(temporary[0])), left);
}

// Another user who may write the output folder swaps the temporary file for a link to one of the
// account's files, or for another file of the account's: at the writer's creation of it, just after
// it, or before the rename. Nothing is written through the link, nothing but the file written takes
// the output's place, what took the temporary name stays, and the output path stays as it was.
TEST_F(HvAppOutputTest, ASwappedTemporaryFileNeverTakesTheOutputsPlace)
{
  const std::string precious = dir.File("precious.nc");
  const std::string bait = dir.File("bait");
  const std::string kept = "the account's own file\n";
  const std::string previous = "a previous output\n";
  // The messages after the first: while the file is written, and at the commit point.
  const std::vector<std::string> writing = {"00116920", "00116911", "00116909"};
  const std::vector<std::string> committing = {"00116920", "00116909"};
  const struct
  {
    const char* at;     // the moment of the swap
    bool link;          // else another file of the account's
    std::string first;  // the run's first message, "%t" standing for the temporary name
    std::vector<std::string> then;
  } cases[] = {
      // The writer creates the file itself, exclusively.
      {"open", true, Message(6, 108, "New %t : NetCDF: File exists && NC_NOCLOBBER"),
       {"00600102", "00606600", "00116920", "00116911", "00116909"}},
      {"opened", true, Message(1, 16960, "%t : Too many levels of symbolic links"), writing},
      {"opened", false, Message(1, 16960, "%t"), writing},
      {"sync", true, Message(1, 16960, "%t"), committing},
      {"sync", false, Message(1, 16960, "%t"), committing},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.at) + (c.link ? ", a link" : ", another file"));
    ClearRun();
    fs::remove(bait);
    HvTest::WriteFile(precious, kept);
    HvTest::WriteFile(dir.File("out.nc"), previous);
    if (c.link)
      fs::create_symlink(precious, bait);
    else
      HvTest::WriteFile(bait, kept);
    const std::string at = c.at;
    int outFd;
    int errFd;
    const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, outFd, errFd, true, [&] {
      PreloadFaults({{"HV_TEST_SWAP_FILE", "/.out.nc." + std::to_string(getpid()) + ".tmp"},
                     {"HV_TEST_SWAP_WITH", bait},
                     {"HV_TEST_SWAP_AT", at}});
    });
    const auto outcome = Wait(child, outFd, errFd);
    const std::string temporary = "./.out.nc." + std::to_string(child) + ".tmp";

    EXPECT_EQ(outcome.status, 255) << outcome.err;
    EXPECT_EQ(HvTest::ReadFile(precious), kept);
    EXPECT_FALSE(fs::is_symlink(dir.File("out.nc")));
    EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
    // What took the temporary name is not the run's to remove.
    EXPECT_EQ(fs::is_symlink(dir.File(temporary)), c.link);
    EXPECT_EQ(HvTest::ReadFile(dir.File(temporary)), kept);
    const auto messages = LogMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], HvStcTools_ReplaceAll(c.first, "%t", temporary));
    EXPECT_EQ(Numbers({messages.begin() + 1, messages.end()}), c.then);
    EXPECT_EQ(Report(outcome), (Elements{"error=" + HvStcReport::Escape(messages[0].substr(9)), "status=ko"}));
  }
}

// Replacing an output never opens it wider: the new file takes the permission bits of the file it
// replaces, also through a link, and its group where the user may give it (here as root); while it
// is written it is the user's alone. A new path takes the user's default permissions (umask).
TEST_F(HvAppOutputTest, TheNewFileTakesThePermissionsOfTheFileItReplaces)
{
  fs::create_directory(dir.File("runs"));
  fs::create_symlink("runs/target.nc", dir.File("latest.nc"));
  const bool root = geteuid() == 0;
  const gid_t otherGroup = UnusedId();
  const mode_t mask = umask(0);
  umask(mask);
  const struct
  {
    std::string output;
    std::string replaced; // the file that gets replaced, empty for a new path
    mode_t mode;
  } cases[] = {
      {"out.nc", "out.nc", 0600},   {"out.nc", "out.nc", 0640},          {"out.nc", "out.nc", 0604},
      {"out.nc", "out.nc", 0666},   {"latest.nc", "runs/target.nc", 0640}, {"new.nc", "", 0666 & ~mask},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.output + " " + std::to_string(c.mode));
    ClearRun();
    const std::string file = dir.File(c.replaced.empty() ? c.output : c.replaced);
    fs::remove(file);
    if (!c.replaced.empty())
    {
      HvTest::WriteFile(file, "a previous output\n");
      ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
      if (root)
      {
        ASSERT_EQ(chown(file.c_str(), static_cast<uid_t>(-1), otherGroup), 0);
      }
    }
    struct stat before = {};
    stat(file.c_str(), &before);
    // Held at the moment the writer has created the temporary file.
    const std::string name = fs::path(file).filename().string();
    int outFd;
    int errFd;
    const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", c.output}, outFd, errFd, true, [&] {
      PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGSTOP)},
                     {"HV_TEST_SIGNAL_AT", "opened"},
                     {"HV_TEST_SIGNAL_FILE", "/." + name + "." + std::to_string(getpid()) + ".tmp"}});
    });
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_STOPPED);
    struct stat created = {};
    const std::string temporary =
        fs::path(file).parent_path().string() + "/." + name + "." + std::to_string(child) + ".tmp";
    EXPECT_EQ(lstat(temporary.c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 077, 0u) << std::oct << created.st_mode;
    kill(child, SIGCONT);
    const auto outcome = Wait(child, outFd, errFd);
    EXPECT_EQ(outcome.status, 0) << outcome.err;

    struct stat after = {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(HvTest::ReadFile(file), "a previous output\n");
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << after.st_mode;
    if (!c.replaced.empty())
    {
      EXPECT_EQ(after.st_gid, before.st_gid);
    }
  }
}

// The report's name is easy to foresee (program, date, process id): another user who may write the
// report folder can put a link to one of the account's files, or a file, at that name at the
// moment of its creation. The report is never written through it, nor over it: it takes the same
// name with a number.
TEST_F(HvAppConverterTest, AReportNameTakenAtItsCreationGivesWayToANumberedOne)
{
  const std::string precious = dir.File("precious");
  const std::string bait = dir.File("bait");
  const std::string kept = "the account's own file\n";
  for (const bool link : {true, false})
  {
    SCOPED_TRACE(link ? "a link" : "a file");
    ClearRun();
    fs::remove(bait);
    HvTest::WriteFile(precious, kept);
    if (link)
      fs::create_symlink(precious, bait);
    else
      HvTest::WriteFile(bait, kept);
    int outFd;
    int errFd;
    const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, outFd, errFd, true, [&] {
      PreloadFaults({{"HV_TEST_SWAP_FILE", "." + std::to_string(getpid()) + ".xml"}, {"HV_TEST_SWAP_WITH", bait}});
    });
    const auto outcome = Wait(child, outFd, errFd);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(HvTest::ReadFile(precious), kept);
    std::vector<std::string> names;
    for (const auto& file : ReportFiles())
      names.push_back(fs::path(file).filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    // The name taken, as it was, and the report under the numbered name beside it.
    const std::string taken = names[1];
    EXPECT_TRUE(std::regex_match(
        taken, std::regex(R"(ocean-timeseries-converter\.\d{17}\.)" + std::to_string(child) + R"(\.xml)")))
        << taken;
    EXPECT_EQ(fs::is_symlink(dir.File("reports/" + taken)), link);
    EXPECT_EQ(HvTest::ReadFile(dir.File("reports/" + taken)), kept);
    EXPECT_EQ(names[0], taken.substr(0, taken.size() - 4) + ".1.xml");
    EXPECT_EQ(HvTest::ReadFile(dir.File("reports/" + names[0])), outcome.out);
    const Elements shown = Parse(outcome.out);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "status=ok"), shown.end());
  }
}

// The program run as another user, known by its id alone (no account to create on the machine or
// to remove after): as root only. The folder of the run, copies of the catalogues and of the program
// are open to it; the log and report folders are its own.
class HvAppOtherUserTest : public HvAppConverterTest
{
protected:
  void SetUp() override
  {
    if (geteuid() != 0)
      GTEST_SKIP() << "acting as another user needs root";
    HvAppConverterTest::SetUp();
    other = UnusedId();
    third = UnusedId(other + 1);
    fs::copy(HvTest::CatalogueDir(), dir.File("catalogues"));
    WriteConfiguration(dir.File("reports"), dir.File("log/converter.log"), dir.File("catalogues"));
    fs::create_directory(dir.File("bin"));
    program = dir.File("bin/ocean-timeseries-converter");
    fs::copy_file(k_program, program);
    fs::permissions(dir.Path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(program, fs::perms(0755));
    for (const char* own : {"log", "reports"})
      ASSERT_EQ(chown(dir.File(own).c_str(), other, other), 0);
  }

  // A conversion run as that user (0: root).
  Outcome ConvertAs(uid_t user, const std::vector<std::string>& args)
  {
    return Convert(args, true, [user] {
      if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
        _exit(123);
    });
  }

  // A folder of the run's folder with that mode, owned by root.
  void Folder(const std::string& name, mode_t mode) const
  {
    fs::create_directory(dir.File(name));
    ASSERT_EQ(chmod(dir.File(name).c_str(), mode), 0);
  }

  uid_t other = 0;
  uid_t third = 0;
};

// A link at the output path is written through only when the user or root owns it, as the kernel
// does for links in shared folders: another user who may write the folder cannot point the output
// at one of the user's files. Refused before the input is read (here an input that cannot be read).
TEST_F(HvAppOtherUserTest, AnOutputLinkOfAnotherUserIsRefused)
{
  Folder("shared", 0777);
  const std::string previous = "the user's own file\n";
  const struct
  {
    const char* what;
    uid_t runner;
    std::vector<std::pair<std::string, uid_t>> links; // each leads to the next, the last to data.nc
    std::string refused;                               // the link refused, empty when written through
  } cases[] = {
      {"root, another user's link", 0, {{"daily.nc", other}}, "shared/daily.nc"},
      {"root, through another user's link", 0, {{"chain.nc", 0}, {"daily.nc", other}}, "shared/daily.nc"},
      {"root, its own link", 0, {{"daily.nc", 0}}, ""},
      {"a user, root's link", other, {{"daily.nc", 0}}, ""},
      {"a user, its own link", other, {{"daily.nc", other}}, ""},
      {"a user, a third user's link", other, {{"daily.nc", third}}, "shared/daily.nc"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    for (const char* name : {"data.nc", "daily.nc", "chain.nc"})
      fs::remove(dir.File(std::string("shared/") + name));
    const std::string data = dir.File("shared/data.nc");
    HvTest::WriteFile(data, previous);
    ASSERT_EQ(chown(data.c_str(), c.runner, c.runner), 0);
    for (std::size_t i = 0; i < c.links.size(); ++i)
    {
      const std::string link = dir.File("shared/" + c.links[i].first);
      fs::create_symlink(i + 1 < c.links.size() ? c.links[i + 1].first : "data.nc", link);
      ASSERT_EQ(lchown(link.c_str(), c.links[i].second, c.links[i].second), 0);
    }
    const std::string output = "shared/" + c.links[0].first;

    const auto outcome = ConvertAs(c.runner, {"odv-lion.par", c.refused.empty() ? "odv-lion.txt" : "missing.txt",
                                              "odv", output});
    for (const auto& link : c.links)
      EXPECT_TRUE(fs::is_symlink(dir.File("shared/" + link.first)));
    EXPECT_EQ(TemporaryFiles(dir.File("shared")), std::vector<std::string>());
    if (c.refused.empty())
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(Run("ncdump -h " + data).find("TIME = UNLIMITED ; // (3 currently)"), std::string::npos);
      continue;
    }
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16961, c.refused), Message(1, 16920),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16961) + c.refused, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(data), previous);
  }
}

// An output that the user could not replace is told before the conversion starts (here with an input
// that cannot even be read), not at the rename after it: another user's file in a sticky folder
// (such as /tmp) or any file in a folder the user may not write in. The user's own file there, or
// another user's file in a folder that is not sticky, is replaced; the new file then takes no group
// permissions for a group the user is not in.
TEST_F(HvAppOtherUserTest, AnOutputThatCannotBeReplacedIsRefusedBeforeTheConversion)
{
  Folder("sticky", 01777);
  Folder("shared", 0777);
  Folder("closed", 0755);
  const std::string previous = "a previous output\n";
  const struct
  {
    std::string folder;
    uid_t owner; // of the file that the run would replace
    mode_t mode;
    std::string refused; // the system's reason, empty when replaced
    mode_t newMode;
  } cases[] = {
      {"sticky", 0, 0666, "Operation not permitted", 0},
      {"closed", 0, 0666, "Permission denied", 0},
      {"sticky", other, 0644, "", 0644},
      {"shared", 0, 0666, "", 0606},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.folder + " " + std::to_string(c.owner));
    ClearRun();
    const std::string output = c.folder + "/out.nc";
    HvTest::WriteFile(dir.File(output), previous);
    ASSERT_EQ(chown(dir.File(output).c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(dir.File(output).c_str(), c.mode), 0);

    const auto outcome =
        ConvertAs(other, {"odv-lion.par", c.refused.empty() ? "odv-lion.txt" : "missing.txt", "odv", output});
    EXPECT_EQ(TemporaryFiles(dir.File(c.folder)), std::vector<std::string>());
    struct stat after = {};
    ASSERT_EQ(stat(dir.File(output).c_str(), &after), 0);
    if (c.refused.empty())
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(after.st_uid, other);
      EXPECT_EQ(after.st_mode & 07777, c.newMode) << std::oct << after.st_mode;
      continue;
    }
    EXPECT_EQ(outcome.status, 255);
    const std::string complement = output + " : " + c.refused;
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16962, complement), Message(1, 16920),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16962) + complement, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(dir.File(output)), previous);
    EXPECT_EQ(after.st_uid, c.owner);
  }
}

// Once the new file has its name, the folder that holds the name goes to the disk, so that the
// replacement survives a power cut. When it cannot, the log says so and the run still succeeds:
// the new file is in place.
TEST_F(HvAppOutputTest, TheOutputFolderGoesToTheDiskAfterTheRename)
{
  fs::create_directory(dir.File("outdir"));
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "outdir/out.nc"}, true,
                               [] { PreloadFaults({{"HV_TEST_SYNC_FAULT_FILE", "/outdir"}}); });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16936, "outdir : Input/output error")}));
  EXPECT_TRUE(fs::exists(dir.File("outdir/out.nc")));
  EXPECT_EQ(TemporaryFiles(dir.File("outdir")), std::vector<std::string>());
}

TEST_F(HvAppConverterTest, AnEmptyReportFolderIsRefusedAtStartUp)
{
  WriteConfiguration("", dir.File("log/converter.log"));
  int outFd;
  int errFd;
  const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", "out.nc"}, outFd, errFd);
  const auto outcome = Wait(child, outFd, errFd);
  // Where the report would go: the root of the file system.
  const std::regex stray(R"(ocean-timeseries-converter\.\d{17}\.)" + std::to_string(child) + R"(\.xml)");
  for (const auto& entry : fs::directory_iterator("/"))
    if (std::regex_match(entry.path().filename().string(), stray))
    {
      ADD_FAILURE() << "a report at " << entry.path();
      fs::remove(entry.path());
    }
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(4, 1119), Message(4, 1104), Message(1, 16903)}));
  EXPECT_FALSE(fs::exists(dir.File("out.nc")));
}
} // namespace
