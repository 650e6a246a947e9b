/*
 * Checks how HvStcFileConf reads the configuration file named by the environment variable
 * HvStc_k_env, appends a file named in an INCLUDE block, and answers lookups of values, values one
 * block down and table cells. Each test writes its files through Configure before constructing the
 * object, which reads them at construction. The fixture restores the variable's earlier value
 * afterwards. Failures are checked by the numbers of the messages sent, in order, and by the path
 * or line named at the end of the first message's complement.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HvStcFileConf.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;

class HvStcFileConfTest : public testing::Test
{
protected:
  // Saves the variable first; hadValue tells an unset variable from one set to an empty text, so
  // TearDown restores either.
  void SetUp() override
  {
    HvTest::ResetServices();
    if (const char* value = std::getenv(HvStc_k_env))
    {
      saved = value;
      hadValue = true;
    }
  }
  void TearDown() override
  {
    if (hadValue)
      setenv(HvStc_k_env, saved.c_str(), 1);
    else
      unsetenv(HvStc_k_env);
    HvTest::ResetServices();
  }

  // A main configuration file named by the environment, and an included file.
  void Configure(const std::string& main, const std::string& included = std::string())
  {
    HvTest::WriteFile(dir.File("main.conf"), main);
    if (!included.empty())
      HvTest::WriteFile(dir.File("inc.conf"), included);
    // Overwriting with 1 replaces any earlier value, so a test may call Configure more than once.
    setenv(HvStc_k_env, dir.File("main.conf").c_str(), 1);
  }
  std::string Include() const { return "INCLUDE {" + dir.File("inc.conf") + "}"; }

  // The messages sent while body ran; texts (catalogue text and complement) to *texts.
  static Numbers Sent(const std::function<void()>& body, std::vector<std::string>* texts = nullptr)
  {
    // Only the error stream is read; anything on standard output is not counted.
    return HvTest::MessageNumbers(HvTest::Capture(body).err, texts);
  }

  HvTest::TempDir dir;
  std::string saved;
  bool hadValue = false;
};

TEST_F(HvStcFileConfTest, ConstructionFailuresLeaveABadObject)
{
  unsetenv(HvStc_k_env);
  // With no variable set the constructor sends only 101 and leaves the object bad.
  EXPECT_EQ(Sent([] { EXPECT_EQ(HvStcFileConf().IsBad(), 1); }), (Numbers{101}));

  setenv(HvStc_k_env, dir.File("none").c_str(), 1);
  std::vector<std::string> texts;
  // A missing file: the failed open (205, 206, 3) comes before 101, and the first text ends with
  // the path tried.
  EXPECT_EQ(Sent([] { EXPECT_EQ(HvStcFileConf().IsBad(), 1); }, &texts), (Numbers{205, 206, 3, 101}));
  EXPECT_TRUE(HvTest::EndsWith(texts.at(0), dir.File("none")));

  // The include path keeps its blanks, so it names no file; the main text is still held.
  HvTest::WriteFile(dir.File("inc.conf"), "X {1}");
  Configure("HV_LANG {fr}\nINCLUDE { " + dir.File("inc.conf") + " }\n");
  texts.clear();
  // The blanks inside the braces stay in the file name, so the include fails with 108, yet HV_LANG
  // from the main file is still answered.
  const Numbers blanks = Sent(
      [] {
        HvStcFileConf conf;
        EXPECT_EQ(conf.IsBad(), 1);
        EXPECT_EQ(conf.GetValue("HV_LANG"), "fr");
      },
      &texts);
  EXPECT_EQ(blanks, (Numbers{108, 101}));
  EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " " + dir.File("inc.conf") + " ")) << texts.at(0);

  // A brace with no name before it fails first with 18, a value cut off by the end of the text
  // with 13; both chains end in 101.
  Configure("A {1}\n{junk}\nINCLUDE {x}\n");
  EXPECT_EQ(Sent([] { EXPECT_EQ(HvStcFileConf().IsBad(), 1); }), (Numbers{18, 14, 12, 5, 101}));
  Configure("A {1");
  EXPECT_EQ(Sent([] { EXPECT_EQ(HvStcFileConf().IsBad(), 1); }), (Numbers{13, 14, 11, 5, 101}));
}

TEST_F(HvStcFileConfTest, IncludedFileIsAppendedAndTheMainFileWins)
{
  // The main file ends without a line feed; the included one starts with a comment line,
  // which still follows a closing brace.
  Configure("HV_LANG {fr}\n" + Include() + "\nHV_ERROR { /dir }",
            "# comment {no}\nHV_LANG {en}\nHV_REPORT {/r}\n" + std::string("INCLUDE {") + dir.File("none") + "}\n");
  HvStcFileConf conf;
  ASSERT_EQ(conf.IsBad(), 0);
  EXPECT_EQ(conf.GetValue("HV_LANG"), "fr");
  EXPECT_EQ(conf.GetValue("HV_REPORT"), "/r");
  EXPECT_EQ(conf.GetValue("HV_ERROR"), " /dir ");
  std::vector<std::string> idents;
  std::vector<std::string> values;
  conf.ReadAllIdentsValues(idents, values);
  // Blocks come back in text order, the main file's before the included file's, duplicates kept.
  // GetValue answered fr from the main file's HV_LANG. The INCLUDE inside the included file names
  // no existing file, yet the object is not bad.
  EXPECT_EQ(idents, (std::vector<std::string>{"HV_LANG", "INCLUDE", "HV_ERROR", "HV_LANG", "HV_REPORT", "INCLUDE"}));
}

TEST_F(HvStcFileConfTest, BlockValuesAreFoundOneLevelDown)
{
  Configure("OCEAN_TIMESERIES_CONVERTER {\n  SUB { LOG {deep} }\n  \"{\" LOG {/var/log/run.log}\n}\n"
            "ONLY_DEEP { SUB { LOG {x} } }\nA { x {1}\n {bad} }\nB { y {2} }\n");
  HvStcFileConf conf;
  ASSERT_EQ(conf.IsBad(), 0);
  // The quoted brace opens no block, and SUB's LOG two levels down is passed over.
  EXPECT_EQ(conf.GetBlockValue("OCEAN_TIMESERIES_CONVERTER", "LOG"), "/var/log/run.log");

  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers chain;
    std::string complement;
  };
  const Case cases[] = {
      {"missing key", [&] { conf.GetValue("HV_LANG"); }, {102, 103}, "HV_LANG"},
      {"missing block", [&] { conf.GetBlockValue("NONE", "LOG"); }, {102, 104}, "NONE"},
      {"key only deeper", [&] { conf.GetBlockValue("ONLY_DEEP", "LOG"); }, {102, 104}, "LOG"},
      {"table in a missing block",
       [&] { conf.GetBlockTranscribing("NONE", "T", "A", 1, '\n', ';'); },
       {102, 104, 106},
       "NONE"},
      {"column 0",
       [&] { conf.GetBlockTranscribing("OCEAN_TIMESERIES_CONVERTER", "LOG", "A", 0, '\n', ';'); },
       {105, 106},
       "0"},
      // The line of a fault in a block's value, also when a later block was read first.
      {"fault in a value read after a later one",
       [&] {
         conf.GetBlockValue("B", "y");
         conf.GetBlockValue("A", "z");
       },
       {18, 14, 12, 5, 104},
       dir.File("main.conf") + ", line 7"},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages(c.body, &texts), c.chain) << c.what;
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + c.complement)) << c.what << ": " << texts.at(0);
  }
}

TEST_F(HvStcFileConfTest, FaultsInTheIncludedFileNameItWithItsOwnLines)
{
  Configure("HV_LANG {fr}\n" + Include() + "\nA { x {1} }\n", "X {1}\nB { y {2}\n {bad} }\nC {3\n");
  HvStcFileConf conf;
  ASSERT_EQ(conf.IsBad(), 0);
  EXPECT_EQ(conf.GetValue("X"), "1");
  const struct
  {
    const char* what;
    std::function<void()> body;
    Numbers chain;
    std::string where;
  } cases[] = {
      {"unclosed block", [&] { conf.GetValue("NONE"); }, {13, 14, 12, 5, 103}, "line 4"},
      {"nameless block in a value", [&] { conf.GetBlockValue("B", "z"); }, {18, 14, 12, 5, 104}, "line 3"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages(c.body, &texts), c.chain) << c.what;
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + dir.File("inc.conf") + ", " + c.where))
        << c.what << ": " << texts.at(0);
  }
}

TEST_F(HvStcFileConfTest, TableCells)
{
  Configure("T {\n  CODES {A;x;y\nB;z\nno fields\nB;later}\n  KEYS {a;b;c;d\ne;f;g}\n  LEAD {\na;b;c;d}\n"
            "  LISTS {a;1;x\nb;2;y\n}\n  SHORT {a;1;x\nb;2}\n}\n");
  HvStcFileConf conf;
  ASSERT_EQ(conf.IsBad(), 0);
  struct Cell
  {
    std::string code;
    int column;
    std::string expected;
  };
  // The first line whose first field is the code is used, so B gives z, not later. A column past
  // the line's last field, or a code with no line, gives an empty text without failing.
  const Cell cells[] = {{"B", 1, "z"}, {"B", 2, ""}, {"C", 1, ""}, {"A", 2, "y"}, {"A", 1, "x"}};
  for (const Cell& c : cells)
    EXPECT_EQ(conf.GetBlockTranscribing("T", "CODES", c.code, c.column, '\n', ';'), c.expected) << c.code << c.column;

  // The three keys match a line's first three fields and its fourth is returned; e;f;g has no
  // fourth field and fails with 110, then 109.
  EXPECT_EQ(conf.GetBlockTranscribingByKeys("T", "KEYS", "a", "b", "c", '\n', ';'), "d");
  std::vector<std::string> texts;
  EXPECT_EQ(
      HvTest::FailureMessages([&] { conf.GetBlockTranscribingByKeys("T", "KEYS", "e", "f", "g", '\n', ';'); }, &texts),
      (Numbers{110, 109}));
  EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : e;f;g"));
  // A line feed right after the brace makes an empty first line.
  EXPECT_EQ(HvTest::FailureMessages([&] { conf.GetBlockTranscribingByKeys("T", "LEAD", "a", "b", "c", '\n', ';'); }),
            (Numbers{110, 109}));

  std::vector<std::string> first{"0"};
  std::vector<std::string> second{"0"};
  // Columns 0 and 2 of each line are appended after the existing "0"; the empty last line after
  // b;2;y adds nothing.
  conf.GetBlockConversionLists("T", "LISTS", first, second, 0, 2, '\n', ';');
  EXPECT_EQ(first, (std::vector<std::string>{"0", "a", "b"}));
  EXPECT_EQ(second, (std::vector<std::string>{"0", "x", "y"}));
  texts.clear();
  EXPECT_EQ(HvTest::FailureMessages([&] { conf.GetBlockConversionLists("T", "SHORT", first, second, 0, 2, '\n', ';'); },
                                    &texts),
            (Numbers{111, 107}));
  EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : b;2"));
  EXPECT_EQ(first.size(), 3u); // nothing appended from a table with a short line
}
} // namespace
