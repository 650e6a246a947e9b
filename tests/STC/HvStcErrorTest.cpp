#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcLogFile.h"
#include "HvStcReport.h"
#include "HvStcUnit.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
const std::string k_logText = "Cannot open the log file for appending : ";

class HvStcErrorTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

// The dashed date line, then the rest of the block.
void ExpectBlock(const std::string& block, const std::string& rest)
{
  static const std::regex head("--- \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d -{56}\n");
  ASSERT_GT(block.size(), 81u) << block;
  EXPECT_TRUE(std::regex_match(block.substr(0, 81), head)) << block;
  EXPECT_EQ(block.substr(81), rest);
}

TEST_F(HvStcErrorTest, BlockOnTheErrorStreamBeforeALogFileIsSet)
{
  errno = 0;
  const auto out = HvTest::Capture([] { HvStc_g_error.Send(4, "HvStcLogFile 1.4 42", 301, "/x/y.log"); });
  ExpectBlock(out.err, "HvStcLogFile 1.4 42\n00400301 " + k_logText + "/x/y.log\n\n");
  EXPECT_EQ(errno, 0);
}

TEST_F(HvStcErrorTest, ErrnoLineShowsTheErrorAsTheSenderLeftIt)
{
  errno = ENOENT;
  const auto out = HvTest::Capture([] { HvStc_g_error.Send(4, "loc", 301, ""); });
  ExpectBlock(out.err, "loc\n00400301 " + k_logText + "\nErrno : 2\n\n");
  EXPECT_EQ(errno, 0);
  // A failed lookup in between does not change it.
  HvStc_g_catManager.Initialize("/nonexistent", "en");
  errno = 0;
  const auto quiet = HvTest::Capture([] { HvStc_g_error.Send(4, "loc", 301, "c"); });
  EXPECT_EQ(quiet.err.find("Errno"), std::string::npos) << quiet.err;
}

TEST_F(HvStcErrorTest, BlocksAreAppendedToTheLogFile)
{
  HvTest::TempDir dir;
  HvStcLogFile log(dir.File("run.log"));
  ASSERT_EQ(log.IsBad(), 0);
  HvStc_g_error.SetLogFile(&log);
  const auto out = HvTest::Capture([] {
    HvStc_g_error.Send(1, "A 1.0 1", 99999, "first");
    HvStc_g_error.Send(4, "B 1.0 2", 302, "");
  });
  // The first number has no text: the complement follows the digits directly.
  EXPECT_NE(out.err.find("Can't get message : 99999 in "), std::string::npos) << out.err;
  const std::string text = HvTest::ReadFile(dir.File("run.log"));
  const std::string first = "A 1.0 1\n00199999 first\n\n";
  const std::string second = "B 1.0 2\n00400302 Failed to create the log file\n\n";
  ASSERT_EQ(text.size(), 81 + first.size() + 81 + second.size()) << text;
  ExpectBlock(text.substr(0, 81 + first.size()), first);
  ExpectBlock(text.substr(81 + first.size()), second);
}

TEST_F(HvStcErrorTest, OnlyTheFirstErrorReachesTheReport)
{
  HvTest::TempDir dir;
  HvTest::Capture([&] {
    HvStc_g_report.Initialize(dir.Path(), "/bin/prog");
    HvStc_g_report.Begin("f", "c", HvPltTime());
    HvStc_g_error.Send(4, "l", 301, "one");
    HvStc_g_error.Send(4, "l", 302, "two");
    HvStc_g_report.End();
  });
  const std::string report = HvTest::ReadFile(HvStc_g_report.GetFileName());
  EXPECT_NE(report.find("    <error>" + k_logText + "one</error>\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("two"), std::string::npos);
}

// A warning: its block in the log (without an errno line), its text and complement as a report
// warning; the run's first error still takes the error element, and errno stays as it was.
TEST_F(HvStcErrorTest, AWarningGoesToTheLogAndTheReportAndLeavesTheErrorPlaceFree)
{
  HvTest::TempDir dir;
  HvStcLogFile log(dir.File("run.log"));
  ASSERT_EQ(log.IsBad(), 0);
  HvStc_g_error.SetLogFile(&log);
  const auto out = HvTest::Capture([&] {
    HvStc_g_report.Initialize(dir.Path(), "prog");
    // Before the report began: the log only.
    HvStc_g_error.Warn(4, "W 1.0 1", 302, "early");
    HvStc_g_report.Begin("f", "c", HvPltTime());
    errno = ENOENT;
    HvStcUnit("W", "1.0").Warn(4, 2, 303, "warned");
    EXPECT_EQ(errno, ENOENT);
    HvStc_g_error.Send(4, "E 1.0 3", 301, "failed");
    HvStc_g_report.End();
  });
  EXPECT_EQ(out.err, "");
  const std::string first = "W 1.0 1\n00400302 Failed to create the log fileearly\n\n";
  const std::string second = "W 1.0 2\n00400303 " + HvStc_g_catManager.GetError(4, 303) + "warned\n\n";
  const std::string text = HvTest::ReadFile(dir.File("run.log"));
  ASSERT_GT(text.size(), 81 + first.size() + 81 + second.size()) << text;
  ExpectBlock(text.substr(0, 81 + first.size()), first);
  ExpectBlock(text.substr(81 + first.size(), 81 + second.size()), second);
  EXPECT_NE(text.find("00400301 " + k_logText + "failed\nErrno : 2\n"), std::string::npos) << text;

  const std::string report = HvTest::ReadFile(HvStc_g_report.GetFileName());
  EXPECT_NE(report.find("<warning>" + HvStc_g_catManager.GetError(4, 303) + "warned</warning>"), std::string::npos)
      << report;
  EXPECT_EQ(report.find("early"), std::string::npos) << report;
  EXPECT_NE(report.find("<error>" + k_logText + "failed</error>"), std::string::npos) << report;
}

TEST_F(HvStcErrorTest, AMessageBeforeTheReportBeganUsesUpTheOneChance)
{
  HvTest::TempDir dir;
  HvTest::Capture([&] {
    HvStc_g_error.Send(4, "l", 301, "early");
    HvStc_g_report.Initialize(dir.Path(), "prog");
    HvStc_g_report.Begin("f", "c", HvPltTime());
    HvStc_g_error.Send(4, "l", 302, "late");
  });
  EXPECT_EQ(HvTest::ReadFile(HvStc_g_report.GetFileName()).find("<error>"), std::string::npos);
}

TEST_F(HvStcErrorTest, AFailingLogFileLosesNoMessage)
{
  HvTest::TempDir dir;
  ASSERT_EQ(mkdir(dir.File("gone.log").c_str(), 0700), 0); // a folder is no log file
  std::unique_ptr<HvStcLogFile> broken;
  HvTest::Capture([&] { broken = std::make_unique<HvStcLogFile>(dir.File("gone.log")); });
  ASSERT_EQ(broken->IsBad(), 1);
  HvStc_g_error.Reset(); // its messages do not use up the report's one chance
  HvStc_g_error.SetLogFile(broken.get());
  HvTest::Capture([&] {
    HvStc_g_report.Initialize(dir.Path(), "prog");
    HvStc_g_report.Begin("f", "c", HvPltTime());
  });
  const auto out = HvTest::Capture([] { HvStc_g_error.Send(4, "here 1.0 7", 302, "lost?"); });
  // The log file's own messages (its path is still a folder), the fixed line, then the message itself.
  const std::size_t own = out.err.find("00400312 ");
  const std::size_t failed = out.err.find("[HvStcError 1.7 332] Method Send failed\n");
  const std::size_t block = out.err.find("here 1.0 7\n00400302 Failed to create the log filelost?\n");
  EXPECT_NE(own, std::string::npos) << out.err;
  EXPECT_LT(own, failed);
  EXPECT_LT(failed, block);
  EXPECT_NE(block, std::string::npos);
  // The log file's own messages did not take the report's error slot.
  const std::string report = HvTest::ReadFile(HvStc_g_report.GetFileName());
  EXPECT_NE(report.find("<error>Failed to create the log filelost?</error>"), std::string::npos) << report;

  // A log path in a missing folder: the constructor reports and leaves the object bad.
  const auto missing = HvTest::Capture([&] { EXPECT_EQ(HvStcLogFile(dir.File("sub/run.log")).IsBad(), 1); });
  EXPECT_NE(missing.err.find("00400301 Cannot open the log file for appending : " + dir.File("sub/run.log") + "\n"),
            std::string::npos)
      << missing.err;
  EXPECT_NE(missing.err.find("00400302 "), std::string::npos);
  // With the reason of the open itself.
  EXPECT_NE(missing.err.find("\nErrno : " + std::to_string(ENOENT) + "\n"), std::string::npos) << missing.err;

  // Once the file can be written again, the next message goes to it.
  ASSERT_EQ(rmdir(dir.File("gone.log").c_str()), 0);
  const auto later = HvTest::Capture([] { HvStc_g_error.Send(4, "here 1.0 8", 303, "kept"); });
  EXPECT_EQ(later.err, "");
  EXPECT_NE(HvTest::ReadFile(dir.File("gone.log")).find("here 1.0 8\n00400303 "), std::string::npos);
}

// Another user who can write the log's folder replaces the log by a link to one of the account's
// files (or puts a fifo there): nothing is written through it, the log is refused at once.
TEST_F(HvStcErrorTest, ALogPathThatIsALinkOrNoRegularFileIsRefused)
{
  HvTest::TempDir dir;
  const std::string precious = dir.File("precious");
  HvTest::WriteFile(precious, "kept as it is\n");
  ASSERT_EQ(symlink(precious.c_str(), dir.File("link.log").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("created").c_str(), dir.File("dangling.log").c_str()), 0);
  ASSERT_EQ(link(precious.c_str(), dir.File("hard.log").c_str()), 0);
  ASSERT_EQ(mkdir(dir.File("folder.log").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo.log").c_str(), 0600), 0);
  const struct
  {
    std::string path;
    int number;
  } cases[] = {
      {dir.File("link.log"), 311},   {dir.File("dangling.log"), 311}, {dir.File("hard.log"), 313},
      {dir.File("folder.log"), 312}, {dir.File("fifo.log"), 312},     {"/dev/null", 312},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.path);
    std::unique_ptr<HvStcLogFile> log;
    const auto out = HvTest::Capture([&] { log = std::make_unique<HvStcLogFile>(c.path); });
    EXPECT_EQ(log->IsBad(), 1);
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::MessageNumbers(out.err, &texts), (std::vector<int>{c.number, 302})) << out.err;
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(HvTest::EndsWith(texts[0], " : " + c.path)) << texts[0];
  }
  EXPECT_EQ(HvTest::ReadFile(precious), "kept as it is\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("created")));
}

// Opened once: a log path replaced by a link while the run goes on changes nothing.
TEST_F(HvStcErrorTest, TheLogIsOpenedOnceAndNeverAgainByName)
{
  HvTest::TempDir dir;
  const std::string precious = dir.File("precious");
  HvTest::WriteFile(precious, "kept as it is\n");
  HvStcLogFile log(dir.File("run.log"));
  ASSERT_EQ(log.IsBad(), 0);
  HvStc_g_error.SetLogFile(&log);
  HvStc_g_error.Send(4, "A 1.0 1", 303, "first");
  ASSERT_EQ(rename(dir.File("run.log").c_str(), dir.File("moved.log").c_str()), 0);
  ASSERT_EQ(symlink(precious.c_str(), dir.File("run.log").c_str()), 0);
  const auto out = HvTest::Capture([] { HvStc_g_error.Send(4, "A 1.0 2", 303, "second"); });
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(HvTest::ReadFile(precious), "kept as it is\n");
  EXPECT_EQ(HvTest::MessageNumbers(HvTest::ReadFile(dir.File("moved.log"))), (std::vector<int>{303, 303}));
}

namespace
{
std::ptrdiff_t OpenDescriptors()
{
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}
} // namespace

// Close and Open in the wrong order say so; a closed log opens again at the next message, and a
// log refused on the way leaves no descriptor behind, nor does a destroyed one.
TEST_F(HvStcErrorTest, ALogClosedAndOpenedAgainKeepsEveryTextAndNoDescriptor)
{
  HvTest::TempDir dir;
  const std::string path = dir.File("run.log");
  const std::ptrdiff_t before = OpenDescriptors();
  {
    HvStcLogFile log(path);
    ASSERT_EQ(log.IsBad(), 0);
    auto out = HvTest::Capture([&] { EXPECT_THROW(log.Open(), HvStc_e_Error); });
    EXPECT_EQ(HvTest::MessageNumbers(out.err), (std::vector<int>{304, 305})) << out.err;
    log.AddMessage("a");
    log.Close();
    out = HvTest::Capture([&] { EXPECT_THROW(log.Close(), HvStc_e_Error); });
    EXPECT_EQ(HvTest::MessageNumbers(out.err), (std::vector<int>{309, 310})) << out.err;
    // A one-byte text takes one write, and an EINTR left over from an earlier call retries
    // neither the write nor the sync that succeeded.
    log.Open();
    errno = EINTR;
    log.AddMessage("b");
    log.Close();
    log.AddMessage("c");
    EXPECT_EQ(log.IsBad(), 0);
    EXPECT_EQ(HvTest::ReadFile(path), "abc");

    // Open after Close checks the path again: a folder there now is refused.
    log.Close();
    ASSERT_EQ(rename(path.c_str(), dir.File("kept.log").c_str()), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    out = HvTest::Capture([&] { EXPECT_THROW(log.Open(), HvStc_e_Error); });
    EXPECT_EQ(HvTest::MessageNumbers(out.err), (std::vector<int>{312, 305})) << out.err;
    EXPECT_EQ(log.IsBad(), 1);
    ASSERT_EQ(rmdir(path.c_str()), 0);

    // A hard link is refused after the open: that descriptor is closed again.
    ASSERT_EQ(link(dir.File("kept.log").c_str(), path.c_str()), 0);
    HvTest::Capture([&] { EXPECT_EQ(HvStcLogFile(path).IsBad(), 1); });
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_EQ(unlink(path.c_str()), 0);
    log.AddMessage("d");
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(HvTest::ReadFile(path), "d");
}

// A complement from outside (a file's line, a parameter value) cannot end its block early or start
// lines of its own: its control characters are written escaped, other bytes as they are.
TEST_F(HvStcErrorTest, ControlCharactersOfAComplementAreWrittenEscaped)
{
  HvTest::TempDir dir;
  HvStcLogFile log(dir.File("run.log"));
  ASSERT_EQ(log.IsBad(), 0);
  HvStc_g_error.SetLogFile(&log);
  using namespace std::string_literals;
  const std::string complement = "a\n--- forged\r\x1b[2J\tb\x7f\x1f \xc3\xa9\xff\0z"s;
  HvTest::Capture([&] { HvStc_g_error.Send(4, "A 1.0 1", 301, complement); });
  ExpectBlock(HvTest::ReadFile(dir.File("run.log")),
              "A 1.0 1\n00400301 " + k_logText + "a\\x0A--- forged\\x0D\\x1B[2J\tb\\x7F\\x1F \xc3\xa9\xff\\x00z\n\n");
}

// A write refused at the size limit: the log file tells why, then the message itself follows on
// the error stream; the file keeps what fitted. In a child process (the error stream goes to a
// pipe, which the limit does not cut); exits 0 when all of that held.
void SendAtSizeLimit(const std::string& path)
{
  std::signal(SIGXFSZ, SIG_IGN);
  int stream[2];
  if (pipe(stream) != 0 || dup2(stream[1], STDERR_FILENO) < 0)
    std::_Exit(2);
  HvStcLogFile log(path);
  const rlimit limit{100, 100};
  setrlimit(RLIMIT_FSIZE, &limit);
  HvStc_g_error.SetLogFile(&log);
  HvStc_g_error.Send(4, "here 1.0 9", 302, std::string(200, 'x'));
  std::fflush(stderr);
  close(STDERR_FILENO);
  close(stream[1]);
  std::string err;
  char buffer[4096];
  for (ssize_t n; (n = read(stream[0], buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<std::size_t>(n));
  const bool chain = HvTest::MessageNumbers(err) == std::vector<int>{307, 303, 302};
  const bool why = err.find("\nErrno : " + std::to_string(EFBIG) + "\n") != std::string::npos;
  const bool fixedLine = err.find("Method Send failed\n") != std::string::npos;
  std::_Exit(chain && why && fixedLine && HvTest::ReadFile(path).size() == 100 ? 0 : 1);
}

TEST_F(HvStcErrorTest, ALogFileAtItsSizeLimitTellsWhyAndLosesNoMessage)
{
  HvTest::TempDir dir;
  EXPECT_EXIT(SendAtSizeLimit(dir.File("run.log")), testing::ExitedWithCode(0), "");
}

TEST_F(HvStcErrorTest, CatalogueLookupFailuresPrintTheFixedTexts)
{
  HvTest::TempDir dir;
  HvTest::WriteFile(dir.File("HvSysIndex.msg"), "$quote \"\n$set 1\n4 \"Mine\"\n$set 2\n4 \"Info\"\n");
  HvTest::WriteFile(dir.File("Mine.msg"), "$quote \"\n$set 1\n5 \"Five\"\n");
  ASSERT_EQ(std::system(("gencat " + dir.File("HvSysIndex.cat") + " " + dir.File("HvSysIndex.msg") + " && gencat " +
                         dir.File("Mine.fr.cat") + " " + dir.File("Mine.msg"))
                            .c_str()),
            0);
  HvStcCatManager manager;
  const auto uninitialised = HvTest::Capture([&] { EXPECT_EQ(manager.GetError(4, 5), ""); });
  EXPECT_EQ(uninitialised.err, "[HvStcCatManager 1.4 265] Cat manager not initialized\n");

  std::string index;
  const auto init = HvTest::Capture([&] { manager.Initialize(dir.Path(), "fr"); });
  // Systems without an entry in the index: one line per lookup of the 14.
  EXPECT_NE(init.err.find("[HvStcCatManager 1.4 415] Can't get message : 1 in " + dir.File("HvSysIndex.cat") + "\n"),
            std::string::npos);

  const auto cases = HvTest::Capture([&] {
    EXPECT_EQ(manager.GetError(4, 5), "Five");
    EXPECT_EQ(manager.GetError(4, 6), "");
    EXPECT_EQ(manager.GetError(8, 5), "");
    EXPECT_EQ(manager.GetError(1, 5), "");
  });
  EXPECT_EQ(cases.err, "[HvStcCatManager 1.4 415] Can't get message : 6 in " + dir.File("Mine.fr.cat") + "\n" +
                           "[HvStcCatManager 1.4 255] Bad system id\n" +
                           "[HvStcCatManager 1.4 397] Can't open file : " + dir.Path() + "/.fr.cat\n");

  HvStcCatManager missingIndex;
  const auto noIndex = HvTest::Capture([&] { missingIndex.Initialize(dir.File("none"), "en"); });
  EXPECT_NE(noIndex.err.find("[HvStcCatManager 1.4 397] Can't open file : " + dir.File("none") + "/HvSysIndex.cat\n"),
            std::string::npos);
}

TEST_F(HvStcErrorTest, AMissingCatalogueBecomesAReportWarningOnceTheReportHasBegun)
{
  HvTest::TempDir dir;
  HvStc_g_catManager.Initialize(dir.File("none"), "en");
  const auto out = HvTest::Capture([&] {
    HvStc_g_report.Initialize(dir.Path(), "prog");
    HvStc_g_report.Begin("f", "c", HvPltTime());
    HvStc_g_error.Send(4, "l", 301, "x");
  });
  EXPECT_NE(out.out.find("<warning>Can't open message file : " + dir.File("none") + "/.en.cat</warning>"),
            std::string::npos)
      << out.out;
  EXPECT_EQ(out.err.find("Can't open file : " + dir.File("none") + "/.en.cat"), std::string::npos) << out.err;
}

TEST_F(HvStcErrorTest, GetInfoFailuresSendTheirChain)
{
  using Chain = std::vector<std::string>;
  HvStcCatManager fresh;
  struct Case
  {
    const char* what;
    std::function<void()> call;
    Chain chain;
  } const cases[] = {
      {"system 0",
       [] { HvStc_g_catManager.GetInfo(0, 1); },
       {"00401001 @ HvStcCatManager 1.4 322", "00401003 @ HvStcCatManager 1.4 349"}},
      {"system 8",
       [] { HvStc_g_catManager.GetInfo(8, 1); },
       {"00401001 @ HvStcCatManager 1.4 322", "00401003 @ HvStcCatManager 1.4 349"}},
      {"never initialised",
       [&] { fresh.GetInfo(4, 1); },
       {"00401002 @ HvStcCatManager 1.4 332", "00401003 @ HvStcCatManager 1.4 349"}},
  };
  for (const Case& c : cases)
  {
    const auto out = HvTest::Capture([&] { EXPECT_THROW(c.call(), HvStc_e_Error) << c.what; });
    EXPECT_EQ(HvTest::Chain(out.err), c.chain) << c.what << "\n" << out.err;
  }
}

TEST_F(HvStcErrorTest, UnitHelperChainsContextMessagesOutward)
{
  const HvStcUnit unit("HvDemo", "2.3");
  const HvStcUnit stamped("HvDemo", "2.3", "01/02/03");
  EXPECT_EQ(unit.Location(17), "HvDemo 2.3 17");
  EXPECT_EQ(stamped.Location(17), "HvDemo 2.3 01/02/03");
  const auto out = HvTest::Capture([&] {
    EXPECT_THROW(unit.Guard(4, 20, 1112, [&] { unit.Guard(4, 10, 1111, [&] { unit.Fail(4, 5, 1109, "why"); }); }),
                 HvStc_e_Error);
    EXPECT_FALSE(unit.Catch(4, 30, 302, [&] { unit.Fail(4, 6, 301, "p"); }));
    EXPECT_EQ(unit.Guard(4, 1, 1, [] { return 42; }), 42);
  });
  const std::vector<std::string> chain = {"00401109 @ HvDemo 2.3 5", "00401111 @ HvDemo 2.3 10",
                                          "00401112 @ HvDemo 2.3 20", "00400301 @ HvDemo 2.3 6",
                                          "00400302 @ HvDemo 2.3 30"};
  EXPECT_EQ(HvTest::Chain(out.err), chain) << out.err;
}

TEST(HvStcErrorDeathTest, UncaughtExceptionPrintsTheFatalLineAndExits255)
{
  EXPECT_EXIT(
      {
        HvStcError service;
        std::terminate();
      },
      testing::ExitedWithCode(255), "\\[HvStcError 1.7 409\\] Fatal error : no catch for an exeption\n");
}
} // namespace
