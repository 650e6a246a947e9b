// The output path: the new file is written under a temporary name beside it and takes its place
// only when complete; what is at the path otherwise stays as it was.

#include "HvAppConverterFixture.h"

namespace
{
// The output path: the new file is written under a temporary name beside it and takes its place
// only when complete; what is at the path otherwise stays as it was.
using HvAppOutputTest = HvAppConverterTest;

TEST_F(HvAppOutputTest, FailedRunLeavesThePathAsItWasAndNoTemporaryFile)
{
  HvTest::WriteFile(dir.File("slash.txt"),
                    HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("medatlas-lion.txt")), "*TEMP SEA", "*T/MP SEA"));
  WriteManyProfiles("many.txt", 50000);
  const std::string previous = k_previousOutput;
  const struct
  {
    const char* what;
    std::vector<std::string> args;
    rlim_t limit;
    int status;
    std::string first; // the first message, up to the temporary file's process id
    bool errnoLine;    // a system call failed
  } cases[] = {
      {"a code that cannot name a variable",
       {"medatlas-lion.par", "slash.txt", "medatlas", "out.nc"},
       RLIM_INFINITY,
       255,
       Message(6, 6620, "T/MP"),
       false},
      // The library stops the process while the file is defined: status 3, but the failure road.
      {"a file-size limit below the header",
       {"odv-lion.par", "odv-lion.txt", "odv", "out.nc"},
       2048,
       3,
       Message(6, 109, "File too large : ./.out.nc."),
       true},
      {"a file-size limit within the data",
       {"odv-lion.par", "many.txt", "odv", "out.nc"},
       1024000,
       255,
       Message(6, 102, "File too large"),
       true},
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
      const std::string log = HvTest::ReadFile(dir.File("log/converter.log"));
      EXPECT_EQ(log.find("Errno") != std::string::npos, c.errnoLine);
      // The writer reaches the file through a descriptor of the run, which means nothing once it ends.
      EXPECT_EQ(log.find("/proc/self/fd"), std::string::npos) << log;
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
  fs::create_symlink("new/", dir.File("slash.nc"));

  const struct
  {
    std::string path;
    int message;
  } cases[] = {
      {"out.fifo", 16921},
      {"out.dir", 16921},
      {"out.sock", 16921},
      {"out.dev", 16921},
      {"device.nc", 16921},
      {"nothing.nc", 16922},
      {"nofolder.nc", 16922},
      // A final "/" names a folder, whether the user's path or a link's ends with it.
      {"out.dir/", 16921},
      {"slash.nc", 16921},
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
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, c.message, c.path), Message(1, 16966),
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
  EXPECT_FALSE(fs::exists(dir.File("new")));
  // A missing folder named with a final "/" is not made a file either.
  ClearRun();
  EXPECT_EQ(Convert({"odv-lion.par", "odv-lion.txt", "odv", "results/"}).status, 255);
  EXPECT_EQ(LogMessages().at(0), Message(1, 16921, "results/"));
  EXPECT_FALSE(fs::exists(dir.File("results")));
  EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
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
    HvTest::WriteFile(dir.File("runs/target.nc"), k_previousOutput);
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
  const std::vector<std::string> kept = {"odv-lion.txt",
                                         "odv-lion.par",
                                         "oceansites-common.par",
                                         "converter.conf",
                                         "extra.conf",
                                         "catalogues/HvSysIndex.cat",
                                         "catalogues/HvAppError.en.cat",
                                         "bin/ocean-timeseries-converter"};
  std::vector<std::string> contents;
  for (const auto& name : kept)
    contents.push_back(HvTest::ReadFile(dir.File(name)));
  const struct
  {
    std::string path;
    int message;
  } cases[] = {
      {"odv-lion.txt", 16923},
      {"./odv-lion.txt", 16923},
      {"sub/../odv-lion.txt", 16923},
      {"input-link.txt", 16923},
      {"input-hard.txt", 16923},
      {"odv-lion.par", 16924},
      {dir.File("odv-lion.par"), 16924},
      {"oceansites-common.par", 16931},
      {"log/converter.log", 16932},
      {"converter.conf", 16933},
      {"extra.conf", 16933},
      // Every later run reads the catalogues: none of them, nor a new file in their folder.
      {"catalogues/HvSysIndex.cat", 16934},
      {"catalogues/HvAppError.en.cat", 16934},
      {"catalogues/new.nc", 16934},
      {"index.cat", 16934},
      {"bin/ocean-timeseries-converter", 16935},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    ClearRun();
    const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", c.path});
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, c.message, c.path), Message(1, 16966),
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
                    "35MF;LION;C;06/01/2006;4,6667;42,5;2350;00:00;0;2006-06-01T00:%02d:%02d;1;%d;1;;;;\n", second / 60,
                    second % 60, depth);
      text += line;
    };
    for (int depth = 1; depth <= 200; ++depth)
      add(0, depth);
    for (int second = 1; second <= oneLineProfiles; ++second)
      add(second, 1);
    HvTest::WriteFile(dir.File("grid.txt"), text);
  };
  const std::string previous = k_previousOutput;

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
  const std::string grid = "200 x 200 x 1 = 40000 cells, 399 values";
  // The lines give depths alone: the temperature and salinity columns are named as empty first.
  const std::string temperature = "TEMP, column Temperature (line : 4)";
  const std::string salinity = "PSAL, column Salinity (line : 4)";
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(6, 11520, temperature), Message(6, 11520, salinity),
                                                     Message(6, 6630, grid), Message(6, 6603), Message(1, 16920),
                                                     Message(1, 16911), Message(1, 16909)}));
  EXPECT_EQ(Report(over), (Elements{"warning=" + Error(6, 11520) + temperature, "warning=" + Error(6, 11520) + salinity,
                                    "error=" + Error(6, 6630) + grid, "status=ko"}));
  EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), previous);
  EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>());
}

// An output larger than the free space where it is written is refused before it takes any room:
// the free space of the folder that the file is written in, the final folder of a link's target.
TEST_F(HvAppOutputTest, AnOutputLargerThanTheFreeSpaceOfItsFolderIsRefused)
{
  fs::create_directory(dir.File("runs"));
  fs::create_symlink("runs/target.nc", dir.File("latest.nc"));
  // The example's values: 4 profiles (TIME, TIME_QC, LATITUDE, LONGITUDE, POSITION_QC: 18 bytes
  // each), 2 levels (DEPTH, DEPTH_QC: 5 bytes each), 3 parameters of 6 bytes a cell.
  const std::string bytes = "226";
  const struct
  {
    std::string output;
    std::string free; // in the folder runs
    bool refused;
  } cases[] = {
      {"runs/out.nc", "225", true},
      {"runs/out.nc", "226", false},
      {"latest.nc", "0", true},
      {"out.nc", "0", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.output + " " + c.free);
    ClearRun();
    const std::string previous = k_previousOutput;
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

// The rename of the new file over the output is the one point where a run succeeds. A failure
// before it leaves the path as it was, one status "ko" and exit 255; a signal that comes at the
// rename or after it finds the run done: exit 0, one status "ok", the new file. A platform code of
// 5000 characters makes a long last line of the report, where its file may fail.
TEST_F(HvAppOutputTest, TheRenameIsTheOnePointWhereTheRunSucceeds)
{
  const std::string code(5000, 'P');
  HvTest::WriteFile(dir.File("long-code.txt"),
                    HvStcTools_ReplaceAll(HvTest::ReadFile(dir.File("odv-lion.txt")), "35MF;", code + ";"));
  const std::string previous = k_previousOutput;
  const struct
  {
    const char* what;
    std::vector<std::pair<std::string, std::string>> faults;
    std::string first;    // the run's first message ("00116928"), empty for a success
    bool reportFileWhole; // the report file holds what standard output shows
  } cases[] = {
      {"a termination signal at the rename", {{"HV_TEST_SIGNAL", "15"}, {"HV_TEST_SIGNAL_AT", "rename"}}, "", true},
      {"a termination signal just after the rename",
       {{"HV_TEST_SIGNAL", "15"}, {"HV_TEST_SIGNAL_AT", "renamed"}},
       "",
       true},
      {"a rename that fails", {{"HV_TEST_RENAME_FAULT", "1"}}, "00116928", true},
      {"a report folder that fills up at the platform code",
       {{"HV_TEST_WRITE_FAULT_FILE", ".xml"}, {"HV_TEST_WRITE_FAULT_AT", "4000"}},
       "00401117",
       false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    HvTest::WriteFile(dir.File("out.nc"), previous);
    const auto outcome =
        Convert({"odv-lion.par", "long-code.txt", "odv", "out.nc"}, true, [&] { PreloadFaults(c.faults); });
    const Elements shown = Parse(outcome.out);
    EXPECT_EQ(
        std::count_if(shown.begin(), shown.end(), [](const std::string& e) { return e.rfind("status=", 0) == 0; }), 1);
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
  EXPECT_NE(Run("ncdump -h " + dir.File("out.nc")).find(k_odvExampleTime), std::string::npos);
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
  const std::string previous = k_previousOutput;
  // The messages after the first: while the file is written, and at the commit point.
  const std::vector<std::string> writing = {"00116920", "00116911", "00116909"};
  const std::vector<std::string> committing = {"00116967", "00116909"};
  const struct
  {
    const char* at;    // the moment of the swap
    bool link;         // else another file of the account's
    std::string first; // the run's first message, "%t" standing for the temporary name
    std::vector<std::string> then;
  } cases[] = {
      // The writer creates the file itself, exclusively.
      {"open",
       true,
       Message(6, 108, "New %t : NetCDF: File exists && NC_NOCLOBBER"),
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
      PreloadFaults({{"HV_TEST_SWAP_FILE", "/.out.nc." + std::to_string(getpid()) + ".tmp/out.nc"},
                     {"HV_TEST_SWAP_WITH", bait},
                     {"HV_TEST_SWAP_AT", at}});
    });
    const auto outcome = Wait(child, outFd, errFd);
    const std::string temporary = "./.out.nc." + std::to_string(child) + ".tmp/out.nc";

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
    EXPECT_EQ(HvTest::ReadFile(dir.File("log/converter.log")).find("/proc/self/fd"), std::string::npos);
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
      {"out.nc", "out.nc", 0600},
      {"out.nc", "out.nc", 0640},
      {"out.nc", "out.nc", 0604},
      {"out.nc", "out.nc", 0666},
      {"latest.nc", "runs/target.nc", 0640},
      {"new.nc", "", 0666 & ~mask},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.output + " " + std::to_string(c.mode));
    ClearRun();
    const std::string file = dir.File(c.replaced.empty() ? c.output : c.replaced);
    fs::remove(file);
    if (!c.replaced.empty())
    {
      HvTest::WriteFile(file, k_previousOutput);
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
                     {"HV_TEST_SIGNAL_FILE", "/." + name + "." + std::to_string(getpid()) + ".tmp/" + name}});
    });
    siginfo_t info = {};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_STOPPED);
    struct stat created = {};
    const std::string own = fs::path(file).parent_path().string() + "/." + name + "." + std::to_string(child) + ".tmp";
    const std::string temporary = own + "/" + name;
    EXPECT_EQ(lstat(temporary.c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 077, 0u) << std::oct << created.st_mode;
    // The folder it is written in is the user's alone too.
    EXPECT_EQ(lstat(own.c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0700u) << std::oct << created.st_mode;
    kill(child, SIGCONT);
    const auto outcome = Wait(child, outFd, errFd);
    EXPECT_EQ(outcome.status, 0) << outcome.err;

    struct stat after = {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(HvTest::ReadFile(file), k_previousOutput);
    EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << after.st_mode;
    if (!c.replaced.empty())
    {
      EXPECT_EQ(after.st_gid, before.st_gid);
    }
  }
}

// Once the new file has its name, the folder that holds the name goes to the disk, so that the
// replacement survives a power cut. When it cannot, the log says so and the run still succeeds:
// the new file is in place.
TEST_F(HvAppOutputTest, TheOutputFolderGoesToTheDiskAfterTheRename)
{
  fs::create_directory(dir.File("outdir"));
  const auto outcome = Convert({"odv-lion.par", "odv-lion.txt", "odv", "outdir/out.nc"}, true, [] {
    PreloadFaults({{"HV_TEST_SYNC_FAULT_FILE", "/outdir"}});
  });
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements report = Report(outcome);
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report[0], "status=ok");
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16936, "outdir : Input/output error")}));
  EXPECT_TRUE(fs::exists(dir.File("outdir/out.nc")));
  EXPECT_EQ(TemporaryFiles(dir.File("outdir")), std::vector<std::string>());
}
} // namespace
