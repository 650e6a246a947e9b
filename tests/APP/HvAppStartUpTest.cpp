// Start-up, the command line, the log and the run report: what a run says before, around and
// after its conversion.

#include "HvAppConverterFixture.h"

namespace
{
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
                               "d\xe9"
                               "cembre) [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-6][0-9] MET on [^\n]+\n");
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
  EXPECT_EQ(logged[0].rfind(Message(4, 1103, dir.File("noreports/ocean-timeseries-converter.")), 0), 0u) << logged[0];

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
      {"swapped for a symbolic link",
       [&] {
         HvTest::WriteFile(log, "");
         fs::create_symlink(precious, bait);
       },
       true, 311},
      {"swapped for a hard link",
       [&] {
         HvTest::WriteFile(log, "");
         fs::create_hard_link(precious, bait);
       },
       true, 313},
      // Opened without waiting: a fifo that nobody reads cannot be opened for writing.
      {"swapped for a fifo",
       [&] {
         HvTest::WriteFile(log, "");
         ASSERT_EQ(mkfifo(bait.c_str(), 0600), 0);
       },
       true, 301},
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

TEST_F(HvAppConverterTest, AReportFileThatCannotBeWrittenIsReportedOnceAndTheRunFails)
{
  // Layout deviations let through fill the report, which the log does not take (every warning
  // goes to both): the report file meets the file-size limit, the log stays below it.
  constexpr int k_deviations = 40;
  Series series{20, 3000, 4000, {}};
  for (int i = 0; i < k_deviations; ++i)
    series.samples.push_back({(i < 10 ? "000" : "00") + std::to_string(i) + "00", "13.250"});
  // A flag that is no digit on each data line; dates that do not exist fail the run once the input
  // is read, before the output is created: the file-size limit then meets nothing but the report.
  const std::string medatlas = HvStcTools_ReplaceAll(
      HvStcTools_ReplaceAll(MedatlasFile({series}), " 111111\n", " x11111\n"), "\n2006 06 01 ", "\n2006 02 30 ");
  HvTest::WriteFile(dir.File("flags.txt"), medatlas);
  const auto outcome = Convert({"medatlas-lion.par", "flags.txt", "medatlas", "out.nc", "-no_check"}, true, [] {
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
  // Every deviation in order, the report file's failure as the run's first error where it came,
  // one status.
  Elements elements = Parse(outcome.out);
  ASSERT_EQ(elements.size(), 3u + 1 + k_deviations + 2);
  EXPECT_EQ(elements.back(), "status=ko");
  const auto error = std::find(elements.begin(), elements.end(), "error=" + Error(4, 1117) + files[0]);
  ASSERT_NE(error, elements.end());
  elements.erase(error);
  EXPECT_EQ(elements[3], "warning=" + Info(1, 16918));
  for (int i = 0; i < k_deviations; ++i)
    EXPECT_EQ(elements[4 + i].rfind(Info(1, 16917) + "=Line ", 0), 0u) << elements[4 + i];

  const auto messages = LogMessages();
  ASSERT_GE(messages.size(), 4u);
  // The deviations let through are warned of before they are listed, in the log too.
  EXPECT_EQ(messages[0], InfoMessage(1, 16918));
  EXPECT_EQ(messages[1], Message(4, 1117, files[0]));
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
      {HvTest::CatalogueDir(), "xx"}, // a language without catalogues
      {dir.File("nowhere"), "en"},    // a missing catalogue folder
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
      EXPECT_NE(std::find(elements.begin(), elements.end(), expected), elements.end()) << expected << "\n"
                                                                                       << outcome.out;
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
    const auto outcome =
        Convert({"medatlas-lion.par", "medatlas-lion.txt", "medatlas", "out.nc", option}, true, [&closed] {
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
      {"a full report folder",
       "medatlas-lion.txt",
       RLIM_INFINITY,
       {{"HV_TEST_WRITE_FAULT_FILE", ".xml"}, {"HV_TEST_WRITE_FAULT_AT", "0"}},
       255,
       false},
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
