/*
 * Tests the parameter text reader: identifiers followed by brace-delimited values, with comments,
 * quotes and nesting. Text comes from SetByString or SetByFile, and more files are appended by
 * AddByFile. First, Next and FindBloc read top-level blocks, and ReadAllIdentsValues flattens
 * every leaf to a dotted identifier. WriteBloc, DeleteBloc and Flush edit the text and save it.
 * Faulty text is checked by the chain of message numbers a call raises and by the place that its
 * first message ends with. Shared services are reset before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "HvStcAccessFilePara.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class HvStcAccessFileParaTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }

  // The top-level blocks as First and Next give them.
  static Pairs Blocks(const std::string& text)
  {
    HvStcAccessFilePara para;
    para.SetByString(text);
    Pairs blocks;
    std::string ident;
    std::string value;
    // Reading stops when First or Next returns 0, and both outputs are then expected to be
    // cleared.
    for (int found = para.First(ident, value); found != 0; found = para.Next(ident, value))
      blocks.emplace_back(ident, value);
    EXPECT_EQ(ident, "");
    EXPECT_EQ(value, "");
    return blocks;
  }

  // depth blocks "n", each on a line of its own, around value.
  static std::string Nested(int depth, const std::string& value)
  {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += (i == 0 ? "" : "\n") + std::string("n {");
    // For example, Nested(2, "1") gives "n {\nn {1}}"; each block opens on a line of its own, so
    // block k stands on line k.
    return text + value + std::string(static_cast<std::size_t>(depth), '}');
  }

  // "n.n...." of depth parts.
  static std::string DottedN(int depth)
  {
    // DottedN(3) gives "n.n.n", the flattened identifier of the innermost leaf of Nested(3, ...).
    std::string ident = "n";
    for (int i = 1; i < depth; ++i)
      ident += ".n";
    return ident;
  }

  static Pairs Flat(const std::string& text)
  {
    HvStcAccessFilePara para;
    para.SetByString(text);
    std::vector<std::string> idents;
    std::vector<std::string> values;
    para.ReadAllIdentsValues(idents, values);
    EXPECT_EQ(idents.size(), values.size());
    Pairs pairs;
    // The loop stops at the shorter vector, so a size mismatch fails the check above rather than
    // reading past the end.
    for (std::size_t i = 0; i < idents.size() && i < values.size(); ++i)
      pairs.emplace_back(idents[i], values[i]);
    return pairs;
  }

  HvTest::TempDir dir;
};

TEST_F(HvStcAccessFileParaTest, CommentsIdentifiersAndValues)
{
  struct Case
  {
    const char* what;
    std::string text;
    Pairs blocks;
  };
  // A # starts a comment only as the first character of a line or right after a closing brace.
  // After blanks or tabs it is an ordinary word, and the block after it is read. The identifier is
  // the last word before the opening brace, which may stand on the next line.
  const Case cases[] = {
      {"comment line between blocks", "A {1}\n# note {x}\nB {2}\n", {{"A", "1"}, {"B", "2"}}},
      {"# after text on the line", "A {1} # note {x}", {{"A", "1"}, {"note", "x"}}},
      {"# after blanks", "A {1}\n  # note {x}\n", {{"A", "1"}, {"note", "x"}}},
      {"# after a tab", "A {1}\n\t# note {x}\n", {{"A", "1"}, {"note", "x"}}},
      {"comments at the start and after comments", "# a {x}\n#b {y}\n\n#c\nA {1}", {{"A", "1"}}},
      {"comment after a closing brace and empty lines", "A {1}\n\n\n# c {z}\nB {2}", {{"A", "1"}, {"B", "2"}}},
      {"# right after the brace", "A {1}# c {z}\nB {2}", {{"A", "1"}, {"B", "2"}}},
      {"comment at the end, no line feed", "A {1}\n# last {x}", {{"A", "1"}}},
      {"# inside a value", "A {# not {x} a comment}", {{"A", "# not {x} a comment"}}},
      {"identifier on the line before", "A\n{1}", {{"A", "1"}}},
      {"stray words before the identifier", "X Y {1}", {{"Y", "1"}}},
      {"blanks then tabs before the brace", "A  \t\t{1}", {{"A", "1"}}},
      {"nested value", "A {x {y} z}", {{"A", "x {y} z"}}},
      {"empty value", "A {}", {{"A", ""}}},
      {"quoted closing brace", "A { \"a}b\" }", {{"A", " \"a}b\" "}}},
      {"untrimmed value", "A {\n  v \t\n}\n", {{"A", "\n  v \t\n"}}},
      {"carriage returns are ordinary", "A {1\r}\r\n# c {x}\r\nB {2}\r\n", {{"A", "1\r"}, {"c", "x"}, {"B", "2"}}},
      {"no block", "only words", {}},
      {"empty text", "", {}},
      {"stray text after the last block", "A {1} tail }", {{"A", "1"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Blocks(c.text), c.blocks) << c.what;
}

TEST_F(HvStcAccessFileParaTest, FindBlocTakesTheFirstTopLevelBlockExactly)
{
  HvStcAccessFilePara para;
  para.SetByString("P {A {inner}}\nA {outer}\nA {second}\nlong {x}");
  std::string value = "stale";
  // Only top-level identifiers are searched, case-sensitively and whole, and the first match wins:
  // the A nested in P is skipped.
  EXPECT_EQ(para.FindBloc("A", value), 1);
  EXPECT_EQ(value, "outer");
  value = "stale";
  EXPECT_EQ(para.FindBloc("a", value), 0);
  // A miss clears the value and returns 0.
  EXPECT_EQ(value, "");
  EXPECT_EQ(para.FindBloc("lon", value), 0);
  EXPECT_EQ(para.FindBloc("", value), 0);
  EXPECT_EQ(para.FindBloc("long", value), 1);
  EXPECT_EQ(value, "x");
}

TEST_F(HvStcAccessFileParaTest, MalformedTextsGiveTheirMessageChain)
{
  struct Case
  {
    const char* what;
    std::string text;
    bool find; // FindBloc("Z") in place of First
    Numbers chain;
    std::string complement;
  };
  // The complement is the text after " : " at the end of the first message; it names the line
  // where the block or quote opens.
  const Case cases[] = {
      // Named by the line where the block or the quote opens.
      {"unclosed block", "A {1", false, {13, 14, 11}, "line 1"},
      {"unclosed quote", "A {\n\"x}", false, {13, 16, 14, 11}, "line 2"},
      {"unclosed block met by a search", "A {1}\nB {\n2", true, {13, 14, 12, 5}, "line 2"},
      {"nameless first block", "{1}", false, {18, 14, 11}, "line 1"},
      {"nameless block between blocks", "A {1}\n{junk}\nB {2}", true, {18, 14, 12, 5}, "line 2"},
      {"nameless block after a comment", "# c\n\n  {x}", false, {18, 14, 11}, "line 3"},
  };
  for (const Case& c : cases)
  {
    HvStcAccessFilePara para;
    para.SetByString(c.text);
    std::string ident;
    std::string value;
    std::vector<std::string> texts;
    const Numbers chain = HvTest::FailureMessages(
        [&] {
          if (c.find)
            para.FindBloc("Z", value);
          else
            para.First(ident, value);
        },
        &texts);
    EXPECT_EQ(chain, c.chain) << c.what;
    ASSERT_FALSE(texts.empty());
    if (!c.complement.empty())
    {
      EXPECT_TRUE(HvTest::EndsWith(texts[0], " : " + c.complement)) << c.what << ": " << texts[0];
    }
    // A failed read leaves the text exactly as it was given.
    EXPECT_EQ(para.ReadAll(), c.text);
  }
}

TEST_F(HvStcAccessFileParaTest, MessagesCarryTheUnitLocation)
{
  HvStcAccessFilePara para;
  para.SetByString("A {1");
  std::string ident;
  std::string value;
  const HvTest::Output out = HvTest::Capture([&] { EXPECT_THROW(para.First(ident, value), HvStc_e_Error); });
  // Besides throwing HvStc_e_Error, the failure writes a location starting with the unit's name to
  // the error stream.
  EXPECT_NE(out.err.find("HvStcAccessFilePara 1.6 "), std::string::npos) << out.err;
}

TEST_F(HvStcAccessFileParaTest, FlatteningIsBreadthFirstWithDottedIdentifiers)
{
  struct Case
  {
    const char* what;
    std::string text;
    Pairs pairs;
  };
  // Leaves come breadth-first: all top-level leaves in text order, then the next level. For
  // example, "A {1} B {x {2} y {3}} C {4}" gives A, C, B.x, B.y.
  const Case cases[] = {
      {"nested blocks", "A {1} B {x {2} y {3}} C {4}", {{"A", "1"}, {"C", "4"}, {"B.x", "2"}, {"B.y", "3"}}},
      {"three levels", "A {B {C {1}} D {2}} E {3}", {{"E", "3"}, {"A.D", "2"}, {"A.B.C", "1"}}},
      {"empty text", "", {{"", ""}}},
      {"text without a block", "plain", {{"", "plain"}}},
      {"braces only in a comment", "# only {x}\n", {}},
      {"values untrimmed", "A { v }\nB {\n x { 1 }\n}", {{"A", " v "}, {"B.x", " 1 "}}},
      {"quoted braces stay in the value", "P {\"a{b}\"}", {{"P", "\"a{b}\""}}},
      {"a quoted brace before a nested block", "P { \"q{\" x {2} }", {{"P.x", "2"}}},
      {"a value holding only a comment", "P {\n# see {ref}\n}", {{"P", "\n# see {ref}\n"}}},
      {"empty nested value", "P {x {}}", {{"P.x", ""}}},
      {"nested as deep as allowed", Nested(HvStc_k_maxBlockDepth, "1"), {{DottedN(HvStc_k_maxBlockDepth), "1"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Flat(c.text), c.pairs) << c.what;
}

TEST_F(HvStcAccessFileParaTest, FlatteningAppendsAndStopsLoudlyOnANamelessBlock)
{
  HvStcAccessFilePara para;
  para.SetByString("A {1}");
  std::vector<std::string> idents{"k"};
  std::vector<std::string> values{"v"};
  // Results are appended after the entries already in the vectors.
  para.ReadAllIdentsValues(idents, values);
  EXPECT_EQ(idents, (std::vector<std::string>{"k", "A"}));
  EXPECT_EQ(values, (std::vector<std::string>{"v", "1"}));

  // The line is counted in the whole text, also for a block nested in a value.
  struct Case
  {
    std::string text;
    Numbers chain;
    std::string line;
  };
  const Case cases[] = {
      {"A {1}\n{junk}\nB {2}", {18, 14, 12, 10}, "line 2"},
      // One level deeper than the bound, named by the line of the block too deep.
      {"A {1}\nB {\n" + Nested(HvStc_k_maxBlockDepth, "x") + "\n}",
       {19, 10},
       "line " + std::to_string(3 + HvStc_k_maxBlockDepth - 1)},
      {"A {1}\nB {\n x {2}\n {bad}\n}\nC {3}", {18, 14, 12, 10}, "line 4"},
      {"A {\n\n{x}}", {18, 14, 11, 10}, "line 3"},
  };
  for (const Case& c : cases)
  {
    HvStcAccessFilePara bad;
    bad.SetByString(c.text);
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { bad.ReadAllIdentsValues(idents, values); }, &texts), c.chain) << c.text;
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + c.line)) << texts.at(0);
    // The two entries from the first call remain: a failed flattening appends nothing, not even
    // the leaves read before the fault.
    EXPECT_EQ(idents.size(), 2u); // nothing appended
  }
}

TEST_F(HvStcAccessFileParaTest, UnclosedBlockNamesItsFileAndLine)
{
  HvTest::WriteFile(dir.File("p.par"), "A {1}\n# note\nB {\n x {2}\n");
  HvStcAccessFilePara read;
  read.SetByFile(dir.File("p.par"));
  HvStcAccessFilePara given;
  given.SetByString(read.ReadAll());
  given.SetSourceName("included.par");
  for (auto* para : {&read, &given})
  {
    std::vector<std::string> idents;
    std::vector<std::string> values;
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { para->ReadAllIdentsValues(idents, values); }, &texts),
              (Numbers{13, 14, 12, 10}));
    const std::string file = para == &read ? dir.File("p.par") : "included.par";
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + file + ", line 3")) << texts.at(0);
  }
}

// A text made of several files names the file that a fault stands in, with the line counted in
// that file, also once blocks were written or deleted before it.
TEST_F(HvStcAccessFileParaTest, FaultsAreNamedByTheFileTheyStandInAndItsLine)
{
  HvTest::WriteFile(dir.File("empty.par"), "");
  struct Case
  {
    const char* what;
    std::string main;
    std::string added;
    bool flatten; // ReadAllIdentsValues in place of FindBloc("Z")
    Numbers chain;
    std::string where;
  };
  const std::string added = dir.File("added.par");
  // Each case places the fault in the added file, except the last, so the line must be counted
  // from the start of that file.
  const Case cases[] = {
      {"unclosed block", "A {1}\nB {2}\n", "C {3\n", false, {13, 14, 12, 5}, added + ", line 1"},
      {"unclosed quote", "A {1}\n", "C {\n\"x}\n", false, {13, 16, 14, 12, 5}, added + ", line 2"},
      {"nameless block", "A {1}\nB {2}\n", "# c\n\n{x}\n", false, {18, 14, 12, 5}, added + ", line 3"},
      {"nameless block in a value", "A {1}\n", "C {\n x {1}\n {bad}\n}", true, {18, 14, 12, 10}, added + ", line 3"},
      {"blocks too deep",
       "A {1}\n",
       "C {1}\n" + Nested(HvStc_k_maxBlockDepth + 1, "x"),
       true,
       {19, 10},
       added + ", line " + std::to_string(2 + HvStc_k_maxBlockDepth)},
      {"fault in the first file", "A {1}\n{x}\n", "C {3\n", false, {18, 14, 12, 5}, dir.File("main.par") + ", line 2"},
  };
  for (const Case& c : cases)
  {
    HvTest::WriteFile(dir.File("main.par"), c.main);
    HvTest::WriteFile(added, c.added);
    HvStcAccessFilePara para;
    para.SetByFile(dir.File("main.par"));
    para.AddByFile(dir.File("empty.par")); // holds no character, so names none
    para.AddByFile(added);
    std::vector<std::string> idents;
    std::vector<std::string> values;
    std::string value;
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages(
                  [&] {
                    if (c.flatten)
                      para.ReadAllIdentsValues(idents, values);
                    else
                      para.FindBloc("Z", value);
                  },
                  &texts),
              c.chain)
        << c.what;
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + c.where)) << c.what << ": " << texts.at(0);
  }

  // Lines written or removed in one file move the files after it, not the lines in them.
  HvTest::WriteFile(added, "B {2}\nC {3\n");
  HvStcAccessFilePara para;
  para.SetByString("A {1}\n");
  para.SetSourceName("given.par");
  para.AddByFile(added);
  const auto unclosedAt = [](HvStcAccessFilePara& text) {
    std::string value;
    std::vector<std::string> texts;
    HvTest::FailureMessages([&] { text.FindBloc("Z", value); }, &texts);
    return texts.empty() ? std::string() : texts[0].substr(texts[0].rfind(" : ") + 3);
  };
  EXPECT_EQ(unclosedAt(para), added + ", line 2");
  // A belongs to the given text, so its new line feeds move where the added file starts but not
  // the line counted inside it.
  para.WriteBloc("A", "x\ny\nz");
  EXPECT_EQ(unclosedAt(para), added + ", line 2");
  para.WriteBloc("B", "1\n2");
  // B belongs to the added file, so its extra line feed puts C one line further down.
  EXPECT_EQ(unclosedAt(para), added + ", line 3");
  para.DeleteBloc("A");
  para.DeleteBloc("B");
  EXPECT_EQ(para.ReadAll(), " \n \nC {3\n");
  EXPECT_EQ(unclosedAt(para), added + ", line 2");
  // The text that was given keeps the name it was given.
  HvStcAccessFilePara given;
  given.SetByString("A {1}\nB {");
  given.SetSourceName("given.par");
  given.AddByFile(added);
  // A fault in the given text is named by the source name, even when a file is added after it.
  EXPECT_EQ(unclosedAt(given), "given.par, line 2");
}

TEST_F(HvStcAccessFileParaTest, WordsOutsideBlocksAreCollectedWithTheirLines)
{
  using Words = std::vector<HvStcIgnoredWord>;
  struct Case
  {
    const char* what;
    std::string text;
    Words ignored;
  };
  // Words outside any block are reported with their lines. A word ends at a blank, tab, line feed
  // or carriage return. A # after text on a line is an ordinary word here too.
  const Case cases[] = {
      {"an entry without its opening brace",
       "title {x}\nsite_code NC01}\nplatform_code {P}\n",
       {{"site_code", 2}, {"NC01}", 2}}},
      {"a brace left over", "title {x}}\nB {2}", {{"}", 1}}},
      {"after the last block", "A {1}\n\nstray words}\n", {{"stray", 3}, {"words}", 3}}},
      {"in a value, before and after its blocks",
       "temp {\n oops long_name {T}\n units\n}",
       {{"oops", 2}, {"units", 3}}},
      {"text after a block on its line", "A {1} # note\nB {2}", {{"#", 1}, {"note", 1}}},
      {"a carriage return ends a word", "A {1}\r\nlost}\r\nB {2}\r\n", {{"lost}", 2}}},
      // Comment lines are no ignored words, wherever they stand and whatever ends their lines.
      {"comment lines, LF", "# head {x}\nA {1}\n# note\n\nB {2}\n# end", {}},
      {"comment lines, CRLF", "# head\r\nA {1}\r\n# note\r\nB {\r\n  # inner\r\n  x {2}\r\n}\r\n", {}},
      {"indented comment lines", "A {1}\n  # note\nB {\n\t# the sensor\n  units {C}\n}", {}},
      // The words of a value without blocks are the value.
      {"leaves", "A {two words} B {x {y z}}", {}},
      {"text without a block", "plain words", {}},
  };
  for (const Case& c : cases)
  {
    HvStcAccessFilePara para;
    para.SetByString(c.text);
    std::vector<std::string> idents;
    std::vector<std::string> values;
    Words ignored;
    para.ReadAllIdentsValues(idents, values, ignored);
    EXPECT_EQ(ignored.size(), c.ignored.size()) << c.what;
    for (std::size_t i = 0; i < ignored.size() && i < c.ignored.size(); ++i)
      EXPECT_TRUE(ignored[i] == c.ignored[i]) << c.what << ": " << ignored[i].word << " " << ignored[i].line;
    // The same leaves as without the list.
    std::vector<std::string> plainIdents;
    std::vector<std::string> plainValues;
    // The ignored-word list is optional; the leaves must be the same with or without it.
    para.ReadAllIdentsValues(plainIdents, plainValues);
    EXPECT_EQ(idents, plainIdents) << c.what;
    EXPECT_EQ(values, plainValues) << c.what;
  }
}

// Each leaf comes with the file and line of its own identifier, nested or not, and whichever of
// the files joined in the text it stands in; the leaves are those of the other forms.
TEST_F(HvStcAccessFileParaTest, LeavesComeWithThePlaceOfTheirIdentifier)
{
  HvTest::WriteFile(dir.File("main.par"), "# head\ntitle {x}\ntemp\n{\n  units {C}\n\n  sub { deep\n{1} }\n}\n");
  HvTest::WriteFile(dir.File("added.par"), "\nsite {S} temp2 { long_name {T} }\n");
  HvStcAccessFilePara para;
  para.SetByFile(dir.File("main.par"));
  para.AddByFile(dir.File("added.par"));
  std::vector<std::string> idents;
  std::vector<std::string> values;
  std::vector<HvStcIgnoredWord> ignored;
  std::vector<HvStcEntryPlace> places;
  para.ReadAllIdentsValues(idents, values, ignored, places);
  EXPECT_EQ(idents, (std::vector<std::string>{"title", "site", "temp.units", "temp2.long_name", "temp.sub.deep"}));
  const std::string main = dir.File("main.par");
  const std::string added = dir.File("added.par");
  EXPECT_EQ(places, (std::vector<HvStcEntryPlace>{{main, 2}, {added, 2}, {main, 5}, {added, 2}, {main, 7}}));
  std::vector<std::string> plainIdents;
  std::vector<std::string> plainValues;
  para.ReadAllIdentsValues(plainIdents, plainValues);
  EXPECT_EQ(plainIdents, idents);
  EXPECT_EQ(plainValues, values);

  // A text of a string starts at its first line, without a file; one without a block is one leaf.
  for (const auto& text : {std::pair<std::string, HvStcEntryPlace>{"\n\nA {1}", {"", 3}}, {"plain", {"", 1}}})
  {
    HvStcAccessFilePara given;
    given.SetByString(text.first);
    std::vector<std::string> keys;
    std::vector<HvStcEntryPlace> at;
    given.ReadAllIdentsValues(keys, values, ignored, at);
    EXPECT_EQ(at, std::vector<HvStcEntryPlace>{text.second}) << text.first;
  }
}

TEST_F(HvStcAccessFileParaTest, TextIsSetOnceAndFilesAreAdded)
{
  HvStcAccessFilePara para;
  EXPECT_EQ(para.IsBad(), 1);
  // A new object is bad until text is set, and a failed SetByFile leaves it bad.
  EXPECT_EQ(HvTest::FailureMessages([&] { para.SetByFile(dir.File("none")); }), (Numbers{205, 206, 3}));
  EXPECT_EQ(para.IsBad(), 1);
  para.SetByString("A {1}");
  EXPECT_EQ(para.IsBad(), 0);
  // Text can be set only once; later attempts fail and keep the first text.
  EXPECT_EQ(HvTest::FailureMessages([&] { para.SetByString("B {2}"); }), (Numbers{2, 4}));
  EXPECT_EQ(HvTest::FailureMessages([&] { para.SetByFile(dir.File("none")); }), (Numbers{2, 3}));
  EXPECT_EQ(para.ReadAll(), "A {1}");

  HvTest::WriteFile(dir.File("more"), "# added\nB {2}");
  para.AddByFile(dir.File("more"));
  std::string value;
  EXPECT_EQ(para.FindBloc("B", value), 1);
  // The added file is appended with no separator; its leading # directly follows a closing brace
  // and so is still a comment.
  EXPECT_EQ(para.ReadAll(), "A {1}# added\nB {2}");
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { para.AddByFile(dir.File("none")); }, &texts), (Numbers{205, 206, 17}));
  EXPECT_TRUE(HvTest::EndsWith(texts.at(2), dir.File("none")));

  HvStcAccessFilePara added;
  // AddByFile may start the text and makes the object usable.
  added.AddByFile(dir.File("more")); // allowed before any text
  EXPECT_EQ(added.IsBad(), 0);
}

TEST_F(HvStcAccessFileParaTest, EditingAndWritingBack)
{
  HvTest::WriteFile(dir.File("p"), "A {1}\nB {2}\n");
  HvStcAccessFilePara para;
  para.SetByFile(dir.File("p"));
  para.WriteBloc("A", "9");
  // Rewriting an existing block replaces it in place with a leading blank; a new block is appended
  // as " C {3}\n".
  EXPECT_EQ(para.ReadAll(), " A {9}\nB {2}\n");
  para.WriteBloc("C", "3");
  EXPECT_EQ(para.ReadAll(), " A {9}\nB {2}\n C {3}\n");
  para.DeleteBloc("B");
  para.DeleteBloc("Z");
  // Deleting B removes its text but keeps its line feed; deleting a missing block changes nothing.
  EXPECT_EQ(para.ReadAll(), " A {9}\n\n C {3}\n");
  para.WriteBlocNoErase("A", "dup");
  std::string value;
  EXPECT_EQ(para.FindBloc("A", value), 1);
  // FindBloc returns the first A, so the value written without erasing is not the one found.
  EXPECT_EQ(value, "9");

  // An empty name writes back to the file that was read; a path writes there instead.
  para.Flush("");
  EXPECT_EQ(HvTest::ReadFile(dir.File("p")), para.ReadAll());
  para.Flush(dir.File("copy"));
  EXPECT_EQ(HvTest::ReadFile(dir.File("copy")), para.ReadAll());

  HvStcAccessFilePara copy;
  copy = para;
  EXPECT_EQ(copy.ReadAll(), para.ReadAll());
  copy.Flush(""); // the file name came along
  EXPECT_EQ(HvTest::ReadFile(dir.File("p")), para.ReadAll());

  HvStcAccessFilePara fromString;
  fromString.SetByString("A {1}");
  // A text set from a string has no file for Flush("") to write to.
  EXPECT_EQ(HvTest::FailureMessages([&] { fromString.Flush(""); }), (Numbers{8, 9}));
  EXPECT_EQ(HvTest::FailureMessages([&] { fromString.Flush(dir.File("no/dir/p")); }), (Numbers{205, 207, 9}));
  HvStcAccessFilePara unclosed;
  unclosed.SetByString("A {1");
  // Edits on an unclosed text fail on the parse first, and ReadAll shows the text unchanged.
  EXPECT_EQ(HvTest::FailureMessages([&] { unclosed.WriteBloc("A", "2"); }), (Numbers{13, 14, 11, 5, 6}));
  EXPECT_EQ(HvTest::FailureMessages([&] { unclosed.DeleteBloc("A"); }), (Numbers{13, 14, 11, 5, 7}));
  EXPECT_EQ(unclosed.ReadAll(), "A {1");
}
} // namespace
