// The scan steps of the block format called by name: one block read from a position, comment
// lines passed, and the end of a value found past nested and quoted braces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HvStcAccessFilePara.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
class HvStcBlockScanTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

TEST_F(HvStcBlockScanTest, PassCommentSkipsLineFeedsAndCommentLinesOnly)
{
  HvStcAccessFilePara para;
  const std::string text = "\n\n# one\n#two\n\nA {1}\n# last, without a line feed";
  para.SetByString(text);
  const std::size_t block = text.find('A');
  const std::size_t end = text.size();
  const struct
  {
    std::size_t from;
    std::size_t to;
  } cases[] = {
      {0, block},           // two line feeds, two comment lines and a line feed
      {block, block},       // nothing to pass
      {3, 3},               // the blank after a "#" is ordinary text
      {block + 5, end},     // a line feed, then a comment line that runs to the end of the text
      {end, end},           // at the end
      {end + 40, end + 40}, // past the end: never backwards
  };
  for (const auto& c : cases)
  {
    std::size_t pos = c.from;
    para.PassComment(pos);
    EXPECT_EQ(pos, c.to) << c.from;
  }
}

TEST_F(HvStcBlockScanTest, GetIdentReadsTheBlockAtAPositionAndFindEndBlocItsEnd)
{
  HvStcAccessFilePara para;
  const std::string text = "# c\nA {1}\nignored B { x {2} y \"}\" }\n";
  para.SetByString(text);
  std::string ident = "?";
  std::string value = "?";
  para.GetIdent(0, ident, value);
  EXPECT_EQ(ident, "A");
  EXPECT_EQ(value, "1");
  // From the line after it: the last word before the brace names the block; nested and quoted
  // braces stay in the value.
  para.GetIdent(text.find("ignored"), ident, value);
  EXPECT_EQ(ident, "B");
  EXPECT_EQ(value, " x {2} y \"}\" ");
  // Nothing after the last block, and a start past the end: no block, both texts empty.
  para.GetIdent(text.size() - 1, ident, value);
  EXPECT_EQ(ident, "");
  EXPECT_EQ(value, "");
  para.GetIdent(text.size() + 5, ident, value);
  EXPECT_EQ(ident, "");

  // FindEndBloc on its own sends nothing on a value that ends, closed or not.
  const auto quiet = HvTest::Capture([&] {
    para.FindEndBloc(text.find('{') + 1);
    para.FindEndBloc(text.size());
  });
  EXPECT_EQ(quiet.err, "");
}

TEST_F(HvStcBlockScanTest, BlocksThatDoNotEndFail)
{
  const struct
  {
    std::string text;
    std::vector<int> getIdent;    // messages of GetIdent from 0
    std::vector<int> findEndBloc; // messages of FindEndBloc from the first value
  } cases[] = {
      // The end of the text before the closing brace: GetIdent fails, FindEndBloc finds no end.
      {"A {1", {13, 14}, {}},
      // A double quote in the value that is never closed.
      {"A {\"1}", {13, 16, 14}, {13, 16}},
  };
  for (const auto& c : cases)
  {
    HvStcAccessFilePara para;
    para.SetByString(c.text);
    std::string ident;
    std::string value;
    EXPECT_EQ(HvTest::FailureMessages([&] { para.GetIdent(0, ident, value); }), c.getIdent) << c.text;
    HvTest::Output output;
    const bool threw = HvTest::ThrowsError([&] { para.FindEndBloc(c.text.find('{') + 1); }, output);
    EXPECT_EQ(threw, !c.findEndBloc.empty()) << c.text;
    EXPECT_EQ(HvTest::MessageNumbers(output.err), c.findEndBloc) << c.text;
  }
}
} // namespace
