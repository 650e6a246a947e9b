#ifndef HvAppConverterFixture_h
#define HvAppConverterFixture_h

// The fixture of the end-to-end tests: the built program runs in a temporary folder with a global
// configuration of its own that points at the build's compiled catalogues. A test checks the exit
// status, the run report (standard output equal to the report file, elements in order), the log
// blocks and, for a conversion, the output file through ncdump. The inputs that tests build line by
// line (MEDATLAS series, ODV entries) come from the small writers at the end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

namespace fs = std::filesystem;

inline const std::string k_program = std::string(HV_TEST_BINARY_DIR) + "/ocean-timeseries-converter";
inline const std::string k_examples = std::string(HV_TEST_SOURCE_DIR) + "/examples";
// What an earlier run left at the output path: a file that starts as a NetCDF file does.
inline const std::string k_previousOutput = std::string("CDF\x01", 4) + " a previous output\n";
// What `ncdump -h` shows of a conversion of the ODV example (its four profiles) and of no other file
// that a test leaves at an output path.
inline const std::string k_odvExampleTime = "TIME = UNLIMITED ; // (4 currently)";

struct Outcome
{
  int status = -1; // exit status, or -1 when the process did not exit normally
  int signal = 0;  // the signal that ended it, when one did
  std::string out;
  std::string err;
};

// One element of the report: "name" for an opening or closing line, "name=value" for a value.
using Elements = std::vector<std::string>;

inline std::string Error(int system, int number) { return HvStc_g_catManager.GetError(system, number); }
inline std::string Info(int system, int number) { return HvStc_g_catManager.GetInfo(system, number); }

// A user and group id, from `from` on, that no account and no group has.
inline uid_t UnusedId(uid_t from = 60000)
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
    for (const char* name :
         {"medatlas-lion.txt", "medatlas-lion.par", "odv-lion.txt", "odv-lion.par", "oceansites-common.par"})
      fs::copy_file(k_examples + "/" + name, dir.File(name));
  }
  void TearDown() override { HvTest::ResetServices(); }

  void WriteConfiguration(const std::string& reportDir, const std::string& logPath,
                          const std::string& catalogueDir = HvTest::CatalogueDir(), const std::string& language = "en")
  {
    HvTest::WriteFile(dir.File("converter.conf"),
                      "HV_ERROR {" + catalogueDir + "}\nHV_LANG {" + language + "}\n" + "HV_REPORT {" + reportDir +
                          "}\n" + "OCEAN_TIMESERIES_CONVERTER {\nLOG {" + logPath + "}\nODV_LEVEL_COLUMN {Depth}\n}\n");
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
      EXPECT_TRUE(std::regex_match(elements[2], std::regex(R"(date=\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << elements[2];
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
    return Code(system, number) + Error(system, number) + complement;
  }
  // The same for a warning whose text is an information text.
  static std::string InfoMessage(int system, int number, const std::string& complement = "")
  {
    return Code(system, number) + Info(system, number) + complement;
  }
  // "SSSNNNNN ", the head of a message line.
  static std::string Code(int system, int number)
  {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d%05d ", system, number);
    return digits;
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
    setenv("LD_PRELOAD", faultLibrary.c_str(), 1);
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
  // The fault library that PreloadFaults puts in; a copy where the build folder is out of reach.
  static inline std::string faultLibrary = HV_TEST_READ_FAULT_LIBRARY;
  // The program's data segment limit (heap and private mappings), unlimited unless a test sets it.
  rlim_t dataLimit = RLIM_INFINITY;
  rlim_t fileSizeLimit = RLIM_INFINITY; // of the program's files
};

// One series of a hand-written MEDATLAS time-series file: a sensor at its depth and position, with
// its temperatures on 1 June 2006 at the given times (hhmmss).
struct Series
{
  int depth;
  int latitudeMinutes;                                      // hundredths of a minute north of 42 degrees
  int longitudeMinutes;                                     // hundredths of a minute east of 178 degrees
  std::vector<std::pair<std::string, std::string>> samples; // time, temperature
};

inline std::string MedatlasFile(const std::vector<Series>& series)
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
inline int SecondsOf(const std::string& time)
{
  return std::stoi(time.substr(0, 2)) * 3600 + std::stoi(time.substr(2, 2)) * 60 + std::stoi(time.substr(4, 2));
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

inline std::string OdvFile(const std::vector<OdvEntry>& entries)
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

// A time of 1 June 2006 at the hour (0 to 9), as ODV writes it.
inline std::string OdvTime(int hour) { return "2006-06-01T0" + std::to_string(hour) + ":00:00"; }

// An ODV entry of one platform and position at that hour.
inline OdvEntry At(int hour, const std::string& depth, const std::string& temperature)
{
  return {"00ZZ", "4,5", "42,5", OdvTime(hour), depth, temperature};
}

// Two sensors, at 20 m and 100 m, every hour from 0 to hours - 1: 12.h and 10.h degrees.
inline std::vector<OdvEntry> TwoSensors(int hours)
{
  std::vector<OdvEntry> entries;
  for (int hour = 0; hour < hours; ++hour)
  {
    entries.push_back(At(hour, "20", "12," + std::to_string(hour)));
    entries.push_back(At(hour, "100", "10," + std::to_string(hour)));
  }
  return entries;
}

#endif
