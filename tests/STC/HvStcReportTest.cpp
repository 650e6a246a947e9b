#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

#include "HvPltZone.h"
#include "HvStcError.h"
#include "HvStcReport.h"
#include "HvTestMessages.h"
#include "HvTestReport.h"
#include "HvTestSupport.h"

namespace
{
class HvStcReportTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

TEST_F(HvStcReportTest, FileNameFromProgramBaseStampAndProcess)
{
  const HvPltTime t(HvPltDate(15, 2, 2010), 14, 7, 41);
  struct Case
  {
    const char* program;
    int millis;
    unsigned number; // of the name taken when the report's own is taken already
    const char* expected;
  } cases[] = {
      {"/opt/conv/bin/tsconv.exe", 123, 0, "/var/rep/tsconv.20100215140741123.4242.xml"},
      {"/x/y/conv", 7, 0, "/var/rep/conv.20100215140741007.4242.xml"},
      {"conv.exe.old", 0, 0, "/var/rep/conv.20100215140741000.4242.xml"},
      {"/x/.hidden", 999, 0, "/var/rep/.20100215140741999.4242.xml"},
      {"/x/y/conv", 7, 12, "/var/rep/conv.20100215140741007.4242.12.xml"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HvStcReport::MakeFileName("/var/rep", c.program, t, c.millis, 4242, c.number), c.expected) << c.program;
}

TEST_F(HvStcReportTest, ReportTextIndentedAndEchoedOnStandardOutput)
{
  HvTest::TempDir dir;
  const auto out = HvTest::Capture([&] {
    HvStc_g_report.Initialize(dir.Path(), "/usr/bin/conv.x");
    HvStc_g_report.Begin("func", "comm", HvPltTime(HvPltDate(1, 2, 2003), 4, 5, 6));
    HvStc_g_report.AddWarning("careful");
    HvStc_g_report.IncrementLevel("inner");
    HvStc_g_report.AddValue("n", 42);
    HvStc_g_report.AddValue("x", 1.5);
    HvStc_g_report.AddValue("t", std::string("a<b & c>"));
    HvStc_g_report.End();
    HvStc_g_report.AddError("after the end: nowhere to go");
  });
  const std::string expected = "<?xml version=\"1.0\"?>\n"
                               "<halvenor_function_report>\n"
                               "    <function>func</function>\n"
                               "    <comment>comm</comment>\n"
                               "    <date>01/02/2003 04:05:06</date>\n"
                               "    <warning>careful</warning>\n"
                               "    <inner>\n"
                               "        <n>42</n>\n"
                               "        <x>1.500000</x>\n"
                               "        <t>a&lt;b &amp; c&gt;</t>\n"
                               "    </inner>\n"
                               "</halvenor_function_report>\n";
  EXPECT_EQ(HvTest::ReadFile(HvStc_g_report.GetFileName()), expected);
  EXPECT_EQ(out.out, expected);

  // The reader that the other tests check reports with takes this one, and no report that breaks
  // its layout.
  const HvTest::ReportText read = HvTest::ParseReport(expected);
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.elements,
            (std::vector<std::string>{"function=func", "comment=comm", "date=01/02/2003 04:05:06", "warning=careful",
                                      "inner", "n=42", "x=1.500000", "t=a&lt;b &amp; c&gt;", "inner"}));
  const std::pair<std::string, std::string> broken[] = {
      {"<?xml version=\"1.0\"?>\n", ""},                                           // no declaration
      {"<halvenor_function_report>\n", "<report>\n"},                              // another root
      {"    <comment>", "   <comment>"},                                           // indented by three
      {"        <n>42</n>\n", "    <n>42</n>\n"},                                  // not indented as nested
      {"</inner>\n", "</n>\n"},                                                    // closed out of order
      {"<warning>careful</warning>", "<warning>careful"},                          // not closed on its line
      {"<x>1.500000</x>", "<x y>1.500000</x y>"},                                  // no XML name
      {"<x>1.500000</x>", "<x{>1.500000</x{>"},                                    // no XML name either
      {"<inner>\n", "<inner>text\n"},                                              // text and elements
      {"<inner>\n", "<inner>X"},                                                   // text and elements on one line
      {"</halvenor_function_report>\n", ""},                                       // root not closed
      {"</halvenor_function_report>\n", "</halvenor_function_report>\n<more/>\n"}, // after the root
  };
  for (const auto& [from, to] : broken)
  {
    std::string text = expected;
    text.replace(text.find(from), from.size(), to);
    EXPECT_NE(HvTest::ParseReport(text).problem, "") << to;
  }
  const std::string name = HvStc_g_report.GetFileName();
  EXPECT_TRUE(std::regex_match(name, std::regex(".*/conv\\.\\d{17}\\." + std::to_string(getpid()) + "\\.xml"))) << name;
}

TEST_F(HvStcReportTest, StatusAndMisuse)
{
  HvTest::TempDir dir;
  const auto out = HvTest::Capture([&] {
    EXPECT_THROW(HvStc_g_report.AddWarning("before"), HvStc_e_Error);
    HvStc_g_report.AddError("before begin: nothing, no failure");
    HvStc_g_report.Initialize(dir.Path(), "p");
    HvStc_g_report.Begin("f", "c", HvPltTime());
    EXPECT_THROW(HvStc_g_report.Begin("f", "c", HvPltTime()), HvStc_e_Error);
    EXPECT_THROW(HvStc_g_report.Initialize(dir.Path(), "p"), HvStc_e_Error);
    HvStc_g_report.AddStatus(1);
    HvStc_g_report.AddStatus(0);
    HvStc_g_report.AddStatus(2);
    HvStc_g_report.End();
    EXPECT_THROW(HvStc_g_report.End(), HvStc_e_Error);
    EXPECT_THROW(HvStc_g_report.DecrementLevel(), HvStc_e_Error);
  });
  EXPECT_NE(out.out.find("    <status>ok</status>\n    <status>ko</status>\n    <status>ko</status>\n"),
            std::string::npos);
  // An invalid date is replaced by the current time.
  EXPECT_TRUE(std::regex_search(out.out, std::regex("<date>\\d\\d/\\d\\d/20\\d\\d \\d\\d:\\d\\d:\\d\\d</date>")));
  // Each misuse leaves its whole chain, in order: the message of the failing step, then the
  // context message of every operation on the way out.
  std::vector<std::string> chain;
  for (const std::string& message : HvTest::Chain(out.err))
    chain.push_back(message.substr(0, message.find_last_of(' '))); // the line of the statement may move
  const std::vector<std::string> expected = {
      "00401111 @ HvStcReport 1.11", "00401112 @ HvStcReport 1.11", "00401113 @ HvStcReport 1.11", // AddWarning
      "00401102 @ HvStcReport 1.11", "00401105 @ HvStcReport 1.11",                                // Begin
      "00401102 @ HvStcReport 1.11", "00401104 @ HvStcReport 1.11",                                // Initialize
      "00401106 @ HvStcReport 1.11", "00401107 @ HvStcReport 1.11",                                // End
      "00401109 @ HvStcReport 1.11", "00401110 @ HvStcReport 1.11"};                               // DecrementLevel
  EXPECT_EQ(chain, expected) << out.err;
  EXPECT_EQ(out.out.find("before"), std::string::npos);
}

// The end of a failed run: status "ko" and the end on an open report; on one that cannot take
// them, the report's own failure is sent but not thrown, and the file stays as it was.
TEST_F(HvStcReportTest, EndFailedEndsWithKoAndNeverThrows)
{
  const std::string end = "    <status>ko</status>\n</halvenor_function_report>\n";
  for (const bool endedBefore : {false, true})
  {
    SCOPED_TRACE(endedBefore);
    HvTest::ResetServices();
    HvTest::TempDir dir;
    std::string before;
    const auto out = HvTest::Capture([&] {
      HvStc_g_report.Initialize(dir.Path(), "p");
      HvStc_g_report.Begin("f", "c", HvPltTime(HvPltDate(1, 2, 2003), 4, 5, 6));
      if (endedBefore)
        HvStc_g_report.End();
      before = HvTest::ReadFile(HvStc_g_report.GetFileName());
      EXPECT_NO_THROW(HvStc_g_report.EndFailed());
    });
    const std::string file = HvTest::ReadFile(HvStc_g_report.GetFileName());
    EXPECT_FALSE(HvStc_g_report.HasOpenElement());
    if (endedBefore)
    {
      EXPECT_EQ(file, before);
      EXPECT_FALSE(HvTest::MessageNumbers(out.err).empty()) << out.err;
    }
    else
    {
      EXPECT_EQ(file, before + end);
      EXPECT_TRUE(HvTest::MessageNumbers(out.err).empty()) << out.err;
    }
  }
}

TEST_F(HvStcReportTest, MissingDirectoryNamesTheFile)
{
  const auto out =
      HvTest::Capture([] { EXPECT_THROW(HvStc_g_report.Initialize("/no/such/dir", "prog"), HvStc_e_Error); });
  EXPECT_TRUE(std::regex_search(out.err, std::regex("00401103 Cannot create the run report file : /no/such/dir/prog\\."
                                                    "\\d{17}\\.\\d+\\.xml\n")))
      << out.err;
  EXPECT_LT(out.err.find("00401103"), out.err.find("00401104"));
}

TEST_F(HvStcReportTest, EscapeKeepsTheReportWellFormed)
{
  struct Case
  {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain text", "plain text"},
      {"<error>forged</error>", "&lt;error&gt;forged&lt;/error&gt;"},
      {"R&D", "R&amp;D"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, // valid UTF-8 passes
      {"Brest \xE8", "Brest &#xE8;"},                           // a Latin-1 byte
      {"\xC3", "&#xC3;"},                                       // a cut UTF-8 sequence
      {"\xC0\xAF", "&#xC0;&#xAF;"},                             // an overlong form
      {std::string("a\0b", 3) + "\x01\x7F", "a&#xFFFD;b&#xFFFD;&#xFFFD;"},
      {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
      {"a\xEF\xBF\xBE\xEF\xBF\xBF"
       "b\xEF\xBF\xBD",
       "a&#xFFFD;&#xFFFD;b\xEF\xBF\xBD"}, // no XML characters
  };
  for (const auto& c : cases)
    EXPECT_EQ(HvStcReport::Escape(c.in), c.out) << c.in;
}
TEST_F(HvStcReportTest, ElementNamesThatAreNoXmlNamesTakeTheFixedName)
{
  struct Case
  {
    std::string name;
    bool kept;
  } cases[] = {
      {"profile_count", true},
      {"_a-b.c9", true},
      {"\xC3\xA9t\xC3\xA9", true}, // letters beyond ASCII
      {"", false},                 // a catalogue that could not be read
      {"input type", false},
      {"1st", false},
      {"-x", false},
      {".x", false},
      {"a:b", false}, // a prefix without a namespace
      {"a<b", false},
      {"a/", false},
      {"x\xE9", false}, // not UTF-8
      {"a\xC2\xB7", true},
      {"\xC2\xB7", false}, // a middle dot goes only after the first letter
      // The first code point of a range: U+00F8, U+F900, then U+200C and U+0300 after a letter.
      {"\xC3\xB8", true},
      {"\xEF\xA4\x80", true},
      {"a\xE2\x80\x8C", true},
      {"a\xCC\x80", true},
  };
  HvTest::TempDir dir;
  for (const auto& c : cases)
  {
    const std::string shown = c.kept ? c.name : std::string(HvStc_k_unnamedTag);
    HvTest::ResetServices();
    const auto out = HvTest::Capture([&] {
      HvStc_g_report.Initialize(dir.Path(), "p");
      HvStc_g_report.Begin("f", "c", HvPltTime());
      HvStc_g_report.IncrementLevel(c.name);
      HvStc_g_report.AddValue(c.name, std::string("v"));
      HvStc_g_report.End();
    });
    const std::string tail = "    <" + shown + ">\n        <" + shown + ">v</" + shown + ">\n    </" + shown +
                             ">\n</halvenor_function_report>\n";
    ASSERT_GE(out.out.size(), tail.size()) << c.name;
    EXPECT_EQ(out.out.substr(out.out.size() - tail.size()), tail) << c.name;
    EXPECT_EQ(out.err, "") << c.name;
  }
}

// The file-size limit makes the report file fail, outside or inside the lines held back for a
// success. The process is a child of its own, which tells through its exit status which check
// failed (0 when all held); its copy on standard output comes back through a pipe.
TEST_F(HvStcReportTest, AFileThatFailsIsWrittenNoMoreToldOnceAndRefusesOkWhileTheCopyGoesOn)
{
  const std::string head = "<?xml version=\"1.0\"?>\n<halvenor_function_report>\n    <function>f</function>\n"
                           "    <comment>c</comment>\n    <date>01/02/2003 04:05:06</date>\n";
  const std::string longValue(1000, 'x');
  const std::string tail = "    <status>ko</status>\n</halvenor_function_report>\n";
  const struct
  {
    bool held;                 // the failure comes in the lines held back
    std::string copyAfterHead; // before the error element
  } cases[] = {
      {false, "    <long>" + longValue + "</long>\n"},
      {true, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.held);
    HvTest::ResetServices();
    HvTest::TempDir dir;
    int copy[2];
    ASSERT_EQ(pipe(copy), 0);
    const bool held = c.held;
    const HvTest::ChildResult child = HvTest::RunInChild([&] {
      dup2(copy[1], STDOUT_FILENO);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {512, 512};
      setrlimit(RLIMIT_FSIZE, &limit);
      HvStc_g_report.Initialize(dir.Path(), "p");
      HvStc_g_report.Begin("f", "c", HvPltTime(HvPltDate(1, 2, 2003), 4, 5, 6));
      if (held)
      {
        HvStc_g_report.Hold();
        HvStc_g_report.AddStatus(1);
      }
      // No failure leaves it: the run goes on, and so does the copy.
      HvStc_g_report.AddValue("long", longValue);
      if (HvStc_g_report.IsBad() != 1)
        return 1;
      try
      {
        if (held)
        {
          HvStc_g_report.End();
          HvStc_g_report.CheckWritten();
        }
        else
        {
          HvStc_g_report.AddStatus(1);
        }
        return 2;
      }
      catch (HvStc_e_Error)
      {
      }
      // The failure road still ends, on standard output only.
      HvStc_g_report.AddStatus(0);
      HvStc_g_report.End();
      std::fflush(stdout);
      return 0;
    });
    close(copy[1]);
    const std::string printed = [&] {
      std::string text;
      char buffer[4096];
      ssize_t n;
      while ((n = read(copy[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
      close(copy[0]);
      return text;
    }();
    const std::string& err = child.err;
    ASSERT_TRUE(WIFEXITED(child.status)) << child.status;
    EXPECT_EQ(WEXITSTATUS(child.status), 0) << err;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
      files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    // Told once, when the line that met it was whole: the run's first error, on the copy only.
    std::vector<std::string> texts;
    const std::vector<int> numbers = HvTest::MessageNumbers(err, &texts);
    ASSERT_GE(numbers.size(), 2u) << err;
    EXPECT_EQ(numbers[0], 1117);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 1117), 1) << err;
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), 1118), numbers.end()) << err;
    EXPECT_EQ(printed, head + c.copyAfterHead + "    <error>" + texts[0] + "</error>\n" + tail);
    EXPECT_TRUE(HvTest::EndsWith(texts[0], files[0])) << texts[0];
    // The file holds what it held when it failed, less the lines held back: never a status.
    const std::string file = HvTest::ReadFile(files[0]);
    EXPECT_LE(file.size(), 512u);
    EXPECT_EQ(printed.compare(0, file.size(), file), 0) << file;
    if (held)
    {
      EXPECT_EQ(file, head);
    }
    EXPECT_EQ(file.find("<error>"), std::string::npos) << file;
    EXPECT_EQ(file.find("<status>"), std::string::npos) << file;
  }
}

// The last lines of a run go to the file at once and wait for their copy; released, the copy
// follows; withdrawn (by the run or by its first error), they never were.
TEST_F(HvStcReportTest, HeldLinesAreReleasedOrWithdrawnWhole)
{
  const std::string head = "<?xml version=\"1.0\"?>\n<halvenor_function_report>\n    <function>f</function>\n"
                           "    <comment>c</comment>\n    <date>01/02/2003 04:05:06</date>\n";
  const std::string success = "    <status>ok</status>\n    <n>7</n>\n</halvenor_function_report>\n";
  const std::string failure = "    <status>ko</status>\n</halvenor_function_report>\n";
  enum class End
  {
    release,
    withdraw,
    error
  };
  const struct
  {
    End end;
    std::string report;
  } cases[] = {
      {End::release, head + success},
      {End::withdraw, head + failure},
      {End::error, head + "    <error>late</error>\n" + failure},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.end));
    HvTest::ResetServices();
    HvTest::TempDir dir;
    const auto held = HvTest::Capture([&] {
      HvStc_g_report.Initialize(dir.Path(), "p");
      HvStc_g_report.Begin("f", "c", HvPltTime(HvPltDate(1, 2, 2003), 4, 5, 6));
      HvStc_g_report.Hold();
      HvStc_g_report.AddStatus(1);
      HvStc_g_report.AddValue("n", 7);
      HvStc_g_report.End();
    });
    EXPECT_EQ(held.out, head);
    EXPECT_EQ(HvTest::ReadFile(HvStc_g_report.GetFileName()), head + success);
    const auto ended = HvTest::Capture([&] {
      if (c.end == End::release)
      {
        HvStc_g_report.Release();
        return;
      }
      if (c.end == End::withdraw)
        HvStc_g_report.Withdraw();
      else
        HvStc_g_report.AddError("late");
      HvStc_g_report.AddStatus(0);
      HvStc_g_report.End();
    });
    EXPECT_EQ(held.out + ended.out, c.report);
    EXPECT_EQ(HvTest::ReadFile(HvStc_g_report.GetFileName()), c.report);
    EXPECT_EQ(ended.err, "");
  }
}

TEST_F(HvStcReportTest, AnEmptyFolderIsRefusedRatherThanTheRootOfTheFileSystem)
{
  const std::vector<int> numbers = HvTest::FailureMessages([] { HvStc_g_report.Initialize("", "prog"); });
  EXPECT_EQ(numbers, (std::vector<int>{1119, 1104}));
  // Nothing was created; were it, it is not left there.
  const std::string created = HvStc_g_report.GetFileName();
  EXPECT_EQ(created, "");
  if (!created.empty())
    std::remove(created.c_str());
}
} // namespace
