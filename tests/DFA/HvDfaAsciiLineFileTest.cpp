#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "HvDfaAsciiLineFile.h"
#include "HvStcTools.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;
constexpr unsigned int k_end = HvDfaAsciiLineFile::k_toEndOfLine;

class HvDfaAsciiLineFileTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }

  // A file object opened for reading on content, positioned after its first n lines.
  void OpenOn(HvDfaAsciiLineFile& file, const std::string& content, int n = 0)
  {
    HvTest::WriteFile(dir.File("in.txt"), content);
    file.SetFileName(dir.File("in.txt"));
    file.Open(HvDfaAsciiLineFile_e_read);
    for (int i = 0; i < n; ++i)
      file.ReadLine();
  }

  HvTest::TempDir dir;
};

TEST_F(HvDfaAsciiLineFileTest, FieldsInsideTheLine)
{
  HvDfaAsciiLineFile file("");
  const std::string line = "ab  12xy \tz  ";
  struct Case
  {
    unsigned int position, length;
    int strip;
    std::string expected;
  };
  const Case cases[] = {
      {0, 2, 1, "ab"},
      {2, 4, 0, "  12"},
      {2, 4, 1, "12"},
      {6, k_end, 0, "xy \tz  "},                                 // to the end of the line
      {8, k_end, 1, "\tz"},                                      // blanks only are stripped, the tab stays
      {12, 1, 1, ""},                                            // the last character, a blank
      {static_cast<unsigned int>(line.size()) - 3, 3, 0, "z  "}, // ends exactly at the end
      {4, 0, 0, ""},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(file.ExtractStringValue(line, 1, c.position, c.length, c.strip), c.expected)
        << c.position << "," << c.length;
    EXPECT_EQ(file.ExtractStringValue(line, 0, c.position, c.length, c.strip), c.expected);
  }
  EXPECT_EQ(file.ExtractIntValue(line, 1, 2, 6), 12); // blanks, 12, letters
  EXPECT_EQ(file.ExtractIntValue("   ", 1, 0, 3), 0); // a blank field
  EXPECT_EQ(file.ExtractDoubleValue("   ", 1, 0, 3), 0.0);
  EXPECT_EQ(file.ExtractDoubleValue(" -12.5e1", 1, 0, k_end), -125.0);
  EXPECT_EQ(file.ExtractDoubleValue(std::string(70, '0') + "1.5", 1, 0, k_end), 1.5); // longer than a short number
  // Beyond the range of int, the integer stays at its limit.
  EXPECT_EQ(file.ExtractIntValue("99999999999999999999", 1, 0, k_end), 2147483647);
  EXPECT_EQ(file.ExtractIntValue("-99999999999", 1, 0, k_end), -2147483647 - 1);
}

TEST_F(HvDfaAsciiLineFileTest, FieldsOutsideTheLine)
{
  HvDfaAsciiLineFile file("");
  OpenOn(file, "first\n0123456789\n", 2);
  const std::string line = file.GetCurrentLine();
  struct Case
  {
    unsigned int position, length;
    int first;
    std::string complement;
  };
  const Case cases[] = {
      {10, k_end, 3111, "10 (line : 2)"}, // starts at the end, whatever the length
      {10, 0, 3111, "10 (line : 2)"},
      {54, 3, 3111, "54 (line : 2)"},
      {8, 3, 3112, "3 (line : 2)"},                    // one character past the end
      {2, 4294967294u, 3112, "4294967294 (line : 2)"}, // a huge length does not wrap round
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { file.GetStringValue(c.position, c.length, 1); }, &texts),
              (Numbers{c.first, 3113, 3114, 3103}))
        << c.position << "," << c.length;
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find(c.complement), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1].substr(texts[1].size() - line.size()), line);
    // Without check: the empty text, so 0 as numbers, and no message.
    const auto quiet = HvTest::Capture([&] {
      EXPECT_EQ(file.GetStringValueNoCheck(c.position, c.length, 1), "");
      EXPECT_EQ(file.GetIntValueNoCheck(c.position, c.length), 0);
      EXPECT_EQ(file.GetDoubleValueNoCheck(c.position, c.length), 0.0);
    });
    EXPECT_EQ(quiet.err, "");
  }
  EXPECT_EQ(HvTest::FailureMessages([&] { file.GetIntValue(10, 1); }), (Numbers{3111, 3113, 3114, 3115, 3105}));
  EXPECT_EQ(HvTest::FailureMessages([&] { file.GetDoubleValue(9, 2); }), (Numbers{3112, 3113, 3114, 3116, 3107}));
  // Any check value other than 1 means without check.
  EXPECT_EQ(file.ExtractStringValue(line, 2, 20, 1, 1), "");
}

TEST_F(HvDfaAsciiLineFileTest, LineEndsAndTheEndOfTheFile)
{
  HvDfaAsciiLineFile file("");
  OpenOn(file, "a\r\nb\r\r\nc\rd\n  e  \n");
  EXPECT_EQ(file.GetCurrentLineNumber(), 0);
  const std::vector<std::string> expected = {"a", "b", "c\rd", "  e  ", ""};
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    file.ReadLine();
    EXPECT_EQ(file.GetCurrentLine(), expected[i]);
    EXPECT_EQ(file.GetCurrentLineNumber(), static_cast<int>(i) + 1);
  }
  // The empty line after the last line feed set the end of the file.
  EXPECT_NE(file.CheckEof(), 0);
  EXPECT_EQ(HvTest::FailureMessages([&] { file.ReadLine(); }), (Numbers{3118, 3119}));
  EXPECT_EQ(file.GetCurrentLineNumber(), 5);
  file.Close();
  EXPECT_EQ(file.GetCurrentLineNumber(), 0);
  EXPECT_EQ(file.GetCurrentLine(), "");

  // Without a final line feed the last line sets the end of the file.
  HvDfaAsciiLineFile last("");
  OpenOn(last, "x\ny\r");
  last.ReadLine();
  EXPECT_EQ(last.CheckEof(), 0);
  EXPECT_EQ(last.get(), 'y'); // CheckEof put the character back
  last.unget();
  last.ReadLine();
  EXPECT_EQ(last.GetCurrentLine(), "y");
  EXPECT_NE(last.CheckEof(), 0);
  EXPECT_EQ(HvTest::FailureMessages([&] { last.ReadLine(); }), (Numbers{3118, 3119}));
}

// Lines are read in place from the blocks that the stream reads, so every line end must come out
// the same wherever a block's edge falls: inside a line, between a carriage return and its line
// feed, just before or after a line feed, also with a character read ahead and put back.
TEST_F(HvDfaAsciiLineFileTest, LinesAcrossTheReadBlocks)
{
  // Lines of many lengths over several blocks, with carriage returns at their ends and inside.
  std::vector<std::string> expected;
  std::string content;
  for (int i = 0; i < 3000; ++i)
  {
    std::string line(static_cast<std::size_t>(i * 7919 % 997), static_cast<char>('a' + i % 26));
    if (i % 50 == 0 && !line.empty())
      line[line.size() / 2] = '\r';
    expected.push_back(line);
    content += line + (i % 3 == 0 ? "\r\r\n" : "\n");
  }
  // A line feed alone at the end: one more, empty line.
  expected.push_back("");
  HvDfaAsciiLineFile file("");
  OpenOn(file, content);
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    // The empty last line is read without a look ahead, which would meet the end of the file.
    if (i % 2 == 0 && i + 1 < expected.size())
    {
      ASSERT_EQ(file.CheckEof(), 0) << "line " << i + 1;
    }
    file.ReadLine();
    ASSERT_EQ(file.GetCurrentLine(), expected[i]) << "line " << i + 1;
  }
  EXPECT_EQ(file.GetCurrentLineNumber(), static_cast<int>(expected.size()));
  EXPECT_NE(file.CheckEof(), 0);

  // A last line without a line feed, short or the longest, ends the file: no empty line follows.
  for (const std::string& last : {std::string("y"), std::string(HvDfaAsciiLineFile::k_maxLineLength, 'y')})
  {
    HvDfaAsciiLineFile unended("");
    OpenOn(unended, "x\n" + last, 1);
    unended.ReadLine();
    EXPECT_EQ(unended.GetCurrentLine().size(), last.size());
    // As getline leaves the stream: at its end, not failed, for the line was read.
    EXPECT_TRUE(unended.eof());
    EXPECT_FALSE(unended.fail());
    EXPECT_EQ(HvTest::FailureMessages([&] { unended.ReadLine(); }), (Numbers{3118, 3119})) << last.size();
  }

  // A line too long leaves the current line as it was, and the stream failed: nothing more is read.
  HvDfaAsciiLineFile tooLong("");
  OpenOn(tooLong, "a\n" + std::string(HvDfaAsciiLineFile::k_maxLineLength + 1, 'x') + "\nb\n", 1);
  EXPECT_EQ(HvTest::FailureMessages([&] { tooLong.ReadLine(); }), (Numbers{3120, 3119}));
  EXPECT_EQ(tooLong.GetCurrentLine(), "a");
  EXPECT_EQ(HvTest::FailureMessages([&] { tooLong.ReadLine(); }), (Numbers{3118, 3119}));

  // A first line whose end falls at each place around the edge of a block of 256 KiB.
  constexpr std::size_t k_block = std::size_t(1) << 18;
  for (std::size_t length = k_block - 4; length <= k_block + 2; ++length)
  {
    HvDfaAsciiLineFile edge("");
    OpenOn(edge, std::string(length, 'x') + "\r\nz\r\n");
    edge.ReadLine();
    EXPECT_EQ(edge.GetCurrentLine().size(), length);
    edge.ReadLine();
    EXPECT_EQ(edge.GetCurrentLine(), "z") << length;
    edge.ReadLine();
    EXPECT_EQ(edge.GetCurrentLine(), "") << length;
    EXPECT_EQ(HvTest::FailureMessages([&] { edge.ReadLine(); }), (Numbers{3118, 3119})) << length;
  }
}

TEST_F(HvDfaAsciiLineFileTest, ALineHoldsAtMostTheLongestLine)
{
  const std::size_t longest = HvDfaAsciiLineFile::k_maxLineLength;
  const std::string full(longest, 'x');
  // The longest line passes whatever ends it, also when it is the last one.
  struct Case
  {
    const char* name;
    std::string content;
    std::vector<std::size_t> lengths;
  };
  const Case fitting[] = {
      {"line feed", "a\n" + full + "\nb\n", {1, longest, 1}},
      {"end of the file", "a\n" + full, {1, longest}},
      // The bound counts every character before the line feed.
      {"carriage return", full.substr(1) + "\r\n", {longest - 1}},
  };
  for (const Case& c : fitting)
  {
    HvDfaAsciiLineFile file("");
    OpenOn(file, c.content);
    for (std::size_t length : c.lengths)
    {
      file.ReadLine();
      EXPECT_EQ(file.GetCurrentLine().size(), length) << c.name;
    }
    EXPECT_NE(file.CheckEof(), 0) << c.name;
  }

  // One character more, whatever follows it, fails and names the line.
  for (const std::string& content : {"a\n" + full + "y\nb\n", "a\n" + full + "y", "a\n" + full + "\r\n"})
  {
    HvDfaAsciiLineFile file("");
    OpenOn(file, content, 1);
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { file.ReadLine(); }, &texts), (Numbers{3120, 3119}));
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(HvTest::EndsWith(texts[0], std::to_string(longest) + " (line : 2)")) << texts[0];
  }

  // An endless input without line feeds ends at once.
  HvDfaAsciiLineFile endless("/dev/zero");
  endless.Open(HvDfaAsciiLineFile_e_read);
  EXPECT_EQ(HvTest::FailureMessages([&] { endless.ReadLine(); }), (Numbers{3120, 3119}));
}

TEST_F(HvDfaAsciiLineFileTest, OpenModes)
{
  const std::string path = dir.File("new.txt");
  HvDfaAsciiLineFile missing(path);
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { missing.Open(HvDfaAsciiLineFile_e_read); }, &texts), (Numbers{3100, 3101}));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].substr(texts[0].size() - path.size()), path);
  // A stream whose open failed has nothing to read, and says so instead of reading forever.
  EXPECT_EQ(HvTest::FailureMessages([&] { missing.ReadLine(); }), (Numbers{3118, 3119}));

  HvDfaAsciiLineFile writer(path);
  writer.Open(HvDfaAsciiLineFile_e_write);
  EXPECT_EQ(writer.GetCurrentLineNumber(), 1);
  writer.SetStringValue("x  ", 0, k_end);
  writer.WriteLine("|\n", 1);
  writer.SetStringValue("y ", 0, k_end);
  writer.WriteLine("\n", 0);
  EXPECT_EQ(writer.GetCurrentLineNumber(), 3);
  writer.Close();
  EXPECT_EQ(HvTest::ReadFile(path), "x|\ny \n");

  HvDfaAsciiLineFile appender(path);
  appender.Open(HvDfaAsciiLineFile_e_append);
  EXPECT_EQ(appender.GetCurrentLineNumber(), 1);
  appender.WriteLine("z\n", 0);
  appender.Close();
  EXPECT_EQ(HvTest::ReadFile(path), "x|\ny \nz\n");

  HvDfaAsciiLineFile created(dir.File("appended.txt"));
  created.Open(HvDfaAsciiLineFile_e_append);
  created.Close();
  HvDfaAsciiLineFile truncated(path);
  truncated.Open(HvDfaAsciiLineFile_e_write);
  truncated.Close();
  EXPECT_EQ(HvTest::ReadFile(dir.File("appended.txt")), "");
  EXPECT_EQ(HvTest::ReadFile(path), "");
}

TEST_F(HvDfaAsciiLineFileTest, BuildingALine)
{
  HvDfaAsciiLineFile file("");
  struct Case
  {
    std::string line, text;
    unsigned int position, length;
    std::string expected;
  };
  const Case cases[] = {
      {"", "AB", 5, 4, "     AB  "},
      {"", "AB", 5, k_end, "     AB"},
      {"0123456789", "AB", 2, 4, "01AB  6789"},
      {"0123456789", "ABCDEF", 2, 3, "01ABC56789"}, // cut to the length
      {"0123", "ABCDEF", 2, 6, "01ABCDEF"},         // grows past the end
      {"0123", "AB", 4, k_end, "0123AB"},
  };
  for (Case c : cases)
  {
    file.InsertStringValue(c.line, c.text, c.position, c.length);
    EXPECT_EQ(c.line, c.expected);
  }
}
} // namespace

namespace
{
// The readers' number parser, reached through a subclass.
struct NumberReader : HvDfaAsciiLineFile
{
  NumberReader() : HvDfaAsciiLineFile("") {}
  using HvDfaAsciiLineFile::ParseDouble;
  using HvDfaAsciiLineFile::SplitViews;
};

// SplitViews cuts a line as HvStcTools_Split does, eight characters at a time or one by one.
TEST(HvDfaAsciiLineFileNumberTest, SplitViewsAsTheTextTool)
{
  std::mt19937 random(11);
  const char alphabet[] = {';', ' ', 'a', '7', '\0', '\xff', '\x80'};
  std::vector<std::string_view> views;
  std::vector<std::string> expected;
  for (int n = 0; n < 5000; ++n)
  {
    std::string line(random() % 41, 'x');
    for (char& c : line)
      c = alphabet[random() % sizeof alphabet];
    for (char separator : {';', ' '})
      for (int skipEmpty : {0, 1})
      {
        NumberReader::SplitViews(line, separator, views, skipEmpty);
        HvStcTools_Split(line, separator, expected, skipEmpty);
        ASSERT_EQ(std::vector<std::string>(views.begin(), views.end()), expected)
            << n << " separator " << separator << " skip " << skipEmpty;
      }
  }
}

// ParseDouble gives what strtod gives, whichever road it takes: the same bits of the value, the
// same count of characters read and the same out-of-range verdict.
void ExpectSameAsStrtod(const std::string& text)
{
  // A field need not end with a NUL: the parser is given the text followed by more digits.
  const std::string line = text + "|99";
  const std::string_view field(line.data(), text.size());
  std::size_t used = 0;
  bool outOfRange = false;
  const double value = NumberReader::ParseDouble(field, used, outOfRange);
  char* end = nullptr;
  errno = 0;
  const double expected = std::strtod(text.c_str(), &end);
  const bool expectedOutOfRange = errno == ERANGE;
  errno = 0;
  EXPECT_TRUE(std::memcmp(&value, &expected, sizeof value) == 0 || (value != value && expected != expected))
      << text << ": " << value << " against " << expected;
  EXPECT_EQ(used, static_cast<std::size_t>(end - text.c_str())) << text;
  EXPECT_EQ(outOfRange, expectedOutOfRange) << text;
  EXPECT_EQ(errno, 0) << text;
}

TEST(HvDfaAsciiLineFileNumberTest, SameAsStrtod)
{
  const char* const texts[] = {"12.5",
                               "-38.125",
                               "0",
                               "-0",
                               "0.000",
                               "1e5",
                               "1.5e",
                               "2E+3x",
                               ".5",
                               "5.",
                               "+3",
                               " 4",
                               "\t-7.25",
                               "0x1A",
                               "0x1p3",
                               "1x2",
                               "1e-320",
                               "1e-400",
                               "1e400",
                               "-1e400",
                               "2.2250738585072014e-308",
                               "inf",
                               "-Infinity",
                               "nan",
                               "abc",
                               "",
                               "-",
                               ".",
                               "3.14159265358979323846264338327950288",
                               "123456789012345678901234567890",
                               "7,5"};
  for (const char* text : texts)
    ExpectSameAsStrtod(text);
  // Plain decimals around the limits of the short road (15 digits, exact powers of ten).
  for (const char* text : {"0.1", "0.3", "-0.0", "5.", "1.2.3", "12e", "12e3", "0x", "123456789012345",
                           "1234567890123456", "0.000000000000001", "99999999999999.9", "9007199254740993",
                           "1.000000000000001", "4.35", "13.202", "-999.9", "99.999", "0010.50"})
    ExpectSameAsStrtod(text);
  // Many random ones.
  std::mt19937 random(7);
  for (int n = 0; n < 20000; ++n)
  {
    std::string text = random() % 2 ? "-" : "";
    const int whole = 1 + static_cast<int>(random() % 9);
    for (int d = 0; d < whole; ++d)
      text += static_cast<char>('0' + random() % 10);
    text += '.';
    const int fraction = static_cast<int>(random() % 9);
    for (int d = 0; d < fraction; ++d)
      text += static_cast<char>('0' + random() % 10);
    ExpectSameAsStrtod(text);
  }
}
} // namespace
