#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <netcdf.h>
#include <sys/resource.h>

#include "HvDfaNetCdfFile.h"
#include "HvDfaTestNcDump.h"
#include "HvPltTime.h"
#include "HvStcCatManager.h"
#include "HvStcReport.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;
using Texts = std::vector<std::string>;

// The catalogue text of a message of the layer.
std::string Text(int number) { return HvStc_g_catManager.GetError(6, number); }

class HvDfaNetCdfFileTest : public HvTest::NetCdfTest
{
protected:
  // A new file with the dimensions T (unlimited), X (4), Y (8) and a few variables.
  void Define(HvDfaNetCdfFile& file)
  {
    file.Open(path, HvDfa_k_replace);
    file.AddDim("T", 0);
    file.AddDim("X", 4);
    file.AddDim("Y", 8);
    file.AddVar("TIME", HvDfa_e_ncDouble, "T");
    file.AddVar("V", HvDfa_e_ncFloat, "T", "X");
    file.AddVar("B", HvDfa_e_ncByte, "X");
    file.AddVar("C", HvDfa_e_ncChar, "X", "Y");
    file.AddVar("S", HvDfa_e_ncFloat, "X");
  }

  // In a child process: a file limited to `bytes`, defined, written (after a double write when
  // silent) and closed; exits 0 when Close failed with the error exception.
  void CloseBeyondSizeLimit(rlim_t bytes, bool silent)
  {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    HvDfaNetCdfFile file;
    Define(file);
    if (silent)
      file.PutValue("TIME", 0.5, 0, -1, -1);
    for (long i = 0; silent && i < 10; ++i)
      file.PutValue("V", 1.0f, i, 0, -1, -1);
    try
    {
      file.Close();
    }
    catch (HvStc_e_Error)
    {
      std::exit(0);
    }
    std::exit(1);
  }

  HvTest::TempDir dir;
  const std::string path = dir.File("layer.nc");
};

TEST_F(HvDfaNetCdfFileTest, DefinitionsAndAttributesInOrder)
{
  {
    HvDfaNetCdfFile file;
    file.Open(path, HvDfa_k_replace);
    file.AddDim("TIME", 0);
    file.AddDim("DEPTH", 3);
    file.AddVar("P", HvDfa_e_ncFloat, "TIME", "DEPTH");
    file.AddVar("Q", HvDfa_e_ncByte, "DEPTH");
    file.AddVarAtt("P", "c", 'x');
    file.AddVarAtt("P", "b", static_cast<unsigned char>(0x80));
    file.AddVarAtt("P", "i", 7);
    file.AddVarAtt("P", "f", 2.5f);
    file.AddVarAtt("P", "d", -90.0);
    file.AddVarAtt("P", "t", std::string("a \"b\""));
    file.AddVarAtt("P", "e", std::string());
    file.AddAtt("title", "one");
    file.Close();
    file.Close(); // nothing left to close
  }
  EXPECT_EQ(HvTest::NcDump("-h", path), "netcdf layer {\n"
                                        "dimensions:\n"
                                        "\tTIME = UNLIMITED ; // (0 currently)\n"
                                        "\tDEPTH = 3 ;\n"
                                        "variables:\n"
                                        "\tfloat P(TIME, DEPTH) ;\n"
                                        "\t\tP:c = \"x\" ;\n"
                                        "\t\tP:b = -128b ;\n"
                                        "\t\tP:i = 7 ;\n"
                                        "\t\tP:f = 2.5f ;\n"
                                        "\t\tP:d = -90. ;\n"
                                        "\t\tP:t = \"a \\\"b\\\"\" ;\n"
                                        "\t\tP:e = \"\" ;\n"
                                        "\tbyte Q(DEPTH) ;\n"
                                        "\n"
                                        "// global attributes:\n"
                                        "\t\t:title = \"one\" ;\n"
                                        "}\n");
}

TEST_F(HvDfaNetCdfFileTest, SingleValuesGoToTheirIndicesOnly)
{
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.AddVar("N", HvDfa_e_ncChar, "Y"); // one text
    file.PutValue("N", std::string("name"), -1, -1, -1);
    file.PutValue("V", 1.5f, 3, 0, -1, -1);
    file.PutValue("V", 2.5f, 1, -1, -1, -1); // -1 ends the indices: (1, 0)
    file.PutValue("B", static_cast<unsigned char>(208), 2, -1, -1, -1);
    file.PutValue("B", static_cast<unsigned char>(9), 0, -1, -1, -1);
    file.PutValue("C", std::string("x"), 2, -1, -1);
    file.PutValue("C", std::string("abc     "), 1, -1, -1);
    file.PutValue("S", 4, 1, -1, -1); // int into a float variable
    file.PutValue("TIME", 1.25, 0, -1, -1);
    file.Close();
  }
  EXPECT_EQ(HvTest::NcDumpData(path, "V"), "_, _, _, _, 2.5, _, _, _, _, _, _, _, 1.5, _, _, _");
  EXPECT_EQ(HvTest::NcDumpData(path, "B"), "9, -127, -48, -127"); // the library's byte fill
  EXPECT_EQ(HvTest::NcDumpData(path, "C"), "\"\", \"abc     \", \"x\", \"\"");
  EXPECT_EQ(HvTest::NcDumpData(path, "S"), "_, 4, _, _");
  EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "1.25, _, _, _");

  HvDfaNetCdfFile read;
  read.Open(path, HvDfa_k_read);
  EXPECT_EQ(read.GetStringValue("C", 1, -1, -1), "abc");
  EXPECT_EQ(read.GetUCharValue("B", 2, -1, -1, -1), 208);
  EXPECT_EQ(read.GetFloatValue("V", 3, 0, -1, -1), 1.5f);
  EXPECT_EQ(read.GetDoubleValue("TIME", 0, -1, -1, -1), 1.25);
  EXPECT_EQ(read.GetVarDimSize("V", 0), 4); // records written so far
  float block[8] = {};
  read.GetValues("V", block, 2, 4, 0, 0, 0, 0, -1, -1);
  EXPECT_EQ(block[4], 2.5f);
  std::string texts[2];
  read.GetValues("C", texts, 2, 0, 1, -1);
  EXPECT_EQ(texts[0], "abc");
  EXPECT_EQ(texts[1], "x");
  read.GetValues("N", texts, 1, 0, -1, -1);
  EXPECT_EQ(texts[0], "name");
  // A missing variable: reported as by the single read, the texts untouched.
  EXPECT_EQ(HvTest::FailureMessages([&] { read.GetValues("W", texts, 2, 0, 0, -1); }), Numbers({103, 104}));
  EXPECT_EQ(texts[0], "name");
}

// Variables the layer does not define itself: a scalar and one of four dimensions.
TEST_F(HvDfaNetCdfFileTest, ScalarsBlocksAndTooManyDimensions)
{
  int id = -1;
  int dims[5] = {};
  int var = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  for (int d = 0; d < 5; ++d)
    ASSERT_EQ(nc_def_dim(id, ("D" + std::to_string(d)).c_str(), 2, &dims[d]), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "SCALAR", NC_FLOAT, 0, nullptr, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "FOUR", NC_INT, 4, dims, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "FIVE", NC_FLOAT, 5, dims, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "LETTER", NC_CHAR, 0, nullptr, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "WORDS", NC_CHAR, 4, dims, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "TWO", NC_SHORT, 2, dims, &var), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  {
    HvDfaNetCdfFile file;
    file.Open(path, HvDfa_k_write);
    const HvTest::Output output = HvTest::Capture([&] {
      file.PutValue("SCALAR", 6.5f, 3, 0, -1, -1); // indices ignored
      file.PutValue("FOUR", 5, 0, 0, 0);           // three indices for four dimensions: nothing
      const short fits[] = {4, 5};
      file.PutValues("TWO", fits, 1, 2, 0, 0, 1, 0, -1, -1);
      // An edge of 0 is an empty block, no failure.
      file.PutValues("TWO", fits, 0, 2, 0, 0, 0, 0, -1, -1);
      // More dimensions than any member takes indices: nothing, by name or through a handle.
      file.PutValue("FIVE", 7.5f, 0, 0, 0, 0);
      file.PutValue(file.FindVariable("FIVE"), 7.5f, 1, 1, 1, 1);
      const size_t corner[] = {0, 0, 0, 0, 0};
      const size_t edges[] = {1, 1, 1, 1, 1};
      const float one[] = {7.5f};
      file.PutValues(file.FindVariable("FIVE"), one, corner, edges);
      file.PutValue("FOUR", 5.5f, 1, 1, 1, 1); // four indices for four dimensions: one value
      const float block[] = {9.5f};
      file.PutValues("SCALAR", block, 1, 1, 1, 1, 0, 0, 0, 0); // a block needs a dimension: nothing
      file.PutValue("LETTER", std::string("x"), -1, -1, -1);   // a text needs a dimension: nothing
    });
    EXPECT_EQ(HvTest::MessageNumbers(output.err), Numbers());
    float scalar = 0;
    file.CheckAndGetValue("SCALAR", scalar);
    EXPECT_EQ(scalar, 6.5f);
    // A text on four dimensions: three indices, the text along the last.
    file.PutValue("WORDS", std::string("ab"), 1, 1, 1);
    std::string word = "?";
    file.GetValue("WORDS", word, 1, 1, 1);
    EXPECT_EQ(word, "ab");
    file.GetValue("WORDS", word, 1, 1, 0);
    EXPECT_EQ(word, "");
  }
  EXPECT_EQ(HvTest::NcDumpData(path, "SCALAR"), "6.5");
  EXPECT_EQ(HvTest::NcDumpData(path, "LETTER"), "\"\"");
  EXPECT_EQ(HvTest::NcDumpData(path, "FOUR"), "_, _, _, _, _, _, _, _, _, _, _, _, _, _, _, 5");
  EXPECT_EQ(HvTest::NcDumpData(path, "FIVE"), "_, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, "
                                              "_, _, _, _, _, _, _, _");
  EXPECT_EQ(HvTest::NcDumpData(path, "TWO"), "_, _, 4, 5");
}

TEST_F(HvDfaNetCdfFileTest, OpenModesAndFailedOpen)
{
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.Close();
  }
  // Only "Replace" creates: the lower-case text opens the existing file read-only, unchanged.
  HvDfaNetCdfFile lower;
  lower.Open(path, "replace");
  EXPECT_EQ(lower.GetNumberOfVars(), 5);
  EXPECT_EQ(lower.CheckVarNameExistence("V"), 1);
  EXPECT_EQ(lower.CheckVarNameExistence("v"), 0);
  EXPECT_EQ(lower.CheckDimNameExistence("Y"), 1);
  EXPECT_EQ(lower.CheckAttNameExistence("title"), 0);

  // Opening another file closes this one first; a missing file in mode Read fails with the
  // library's reason, then 102.
  Texts texts;
  const std::string missing = dir.File("missing.nc");
  EXPECT_EQ(HvTest::FailureMessages([&] { lower.Open(missing, HvDfa_k_read); }, &texts), Numbers({108, 102}));
  EXPECT_EQ(texts, Texts({Text(108) + "Read " + missing + " : No such file or directory",
                          "NetCDF file error : Read " + missing}));
  EXPECT_EQ(lower.CheckVarNameExistence("V"), 0);
  EXPECT_EQ((std::vector<int>{lower.GetNumberOfDims(), lower.GetNumberOfVars(), lower.GetNumberOfAtts()}),
            (std::vector<int>{0, 0, 0}));
  lower.Close();
  lower.Close();

  // The constructor reports instead of throwing.
  const HvTest::Output output = HvTest::Capture([&] { HvDfaNetCdfFile built(missing, HvDfa_k_write); });
  EXPECT_EQ(HvTest::MessageNumbers(output.err), Numbers({108, 102, 101}));
}

// A file that cannot be opened or created: the library's reason comes with the mode and the name.
TEST_F(HvDfaNetCdfFileTest, FailedOpenTellsTheReason)
{
  HvTest::WriteFile(dir.File("text.nc"), "not a NetCDF file\n");
  std::filesystem::create_directory(dir.File("folder.nc"));
  std::filesystem::create_symlink("text.nc", dir.File("link.nc"));
  std::filesystem::create_symlink("created.nc", dir.File("dangling.nc"));
  const struct
  {
    std::string name;
    const char* mode;
    std::string reason;
  } cases[] = {
      {dir.File("nofolder/new.nc"), HvDfa_k_replace, "No such file or directory"},
      {dir.File("folder.nc"), HvDfa_k_replace, "Is a directory"},
      {dir.File("text.nc"), HvDfa_k_read, nc_strerror(NC_ENOTNC)},
      {dir.File("text.nc"), HvDfa_k_write, nc_strerror(NC_ENOTNC)},
      // "New" creates nothing where any name stands, a link included, whether it leads somewhere or not.
      {dir.File("text.nc"), HvDfa_k_new, "NetCDF: File exists && NC_NOCLOBBER"},
      {dir.File("link.nc"), HvDfa_k_new, "NetCDF: File exists && NC_NOCLOBBER"},
      {dir.File("dangling.nc"), HvDfa_k_new, "NetCDF: File exists && NC_NOCLOBBER"},
  };
  for (const auto& c : cases)
  {
    HvDfaNetCdfFile file;
    Texts texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { file.Open(c.name, c.mode); }, &texts), Numbers({108, 102})) << c.name;
    const std::string what = std::string(c.mode) + " " + c.name;
    EXPECT_EQ(texts, Texts({Text(108) + what + " : " + c.reason, Text(102) + what})) << c.name;
  }
  EXPECT_EQ(HvTest::ReadFile(dir.File("text.nc")), "not a NetCDF file\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.nc")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("created.nc")));
}

TEST_F(HvDfaNetCdfFileTest, FileBeyondTheLibraryLimitsIsNotValid)
{
  // Too many variables for the library's object; reading it must be refused, never overrun.
  int id = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  for (int v = 0; v <= NC_MAX_VARS; ++v)
  {
    int var = -1;
    ASSERT_EQ(nc_def_var(id, ("v" + std::to_string(v)).c_str(), NC_INT, 0, nullptr, &var), NC_NOERR);
  }
  ASSERT_EQ(nc_close(id), NC_NOERR);
  HvDfaNetCdfFile file;
  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Open(path, HvDfa_k_read); }, &texts), Numbers({108, 102}));
  EXPECT_EQ(texts,
            Texts({Text(108) + "Read " + path + " : " + nc_strerror(NC_EMAXVARS), "NetCDF file error : Read " + path}));

  // Too many dimensions, the same.
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  for (int d = 0; d <= NC_MAX_DIMS; ++d)
  {
    int added = -1;
    ASSERT_EQ(nc_def_dim(id, ("d" + std::to_string(d)).c_str(), 1, &added), NC_NOERR);
  }
  ASSERT_EQ(nc_close(id), NC_NOERR);
  Texts dimTexts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Open(path, HvDfa_k_read); }, &dimTexts), Numbers({108, 102}));
  EXPECT_EQ(dimTexts[0], Text(108) + "Read " + path + " : " + nc_strerror(NC_EMAXDIMS));

  // A name as long as the library's buffer.
  const std::string longName(NC_MAX_NAME, 'n');
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  int dim = -1;
  ASSERT_EQ(nc_def_dim(id, longName.c_str(), 1, &dim), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Open(path, HvDfa_k_write); }, &texts), Numbers({108, 102}));
  EXPECT_EQ(texts[2], Text(108) + "Write " + path + " : " + nc_strerror(NC_EMAXNAME));
  // The same for the first variable's name.
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  int var = -1;
  ASSERT_EQ(nc_def_var(id, longName.c_str(), NC_INT, 0, nullptr, &var), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  Texts varTexts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Open(path, HvDfa_k_read); }, &varTexts), Numbers({108, 102}));
  EXPECT_EQ(varTexts[0], Text(108) + "Read " + path + " : " + nc_strerror(NC_EMAXNAME));
}

TEST_F(HvDfaNetCdfFileTest, ReadsAndTheirMessages)
{
  HvDfaNetCdfFile file;
  Define(file);
  file.AddAtt("title", "t");
  file.AddVarAtt("S", "valid_min", -90.0);
  file.AddVarAtt("S", "units", std::string("m"));
  file.PutValue("S", 3.5f, 0, -1, -1, -1);

  EXPECT_EQ(file.GetNumberOfDims(), 3);
  EXPECT_EQ(file.GetDimName(2), "Y");
  EXPECT_EQ(file.GetDimSize("X"), 4);
  EXPECT_EQ(file.GetVarName(1), "V");
  EXPECT_EQ(file.GetNumberOfVarDims("C"), 2);
  EXPECT_EQ(file.GetNumberOfVarAtts("S"), 2);
  EXPECT_EQ(file.GetVarAttName("S", 1), "units");
  EXPECT_EQ(file.GetAttName(0), "title");
  EXPECT_EQ(file.CheckVarAttNameExistence("S", "units"), 1);
  EXPECT_EQ(file.CheckVarAttNameExistence("S", "Units"), 0);
  std::string text;
  file.GetAttValue("title", text);
  EXPECT_EQ(text, "t");
  file.GetVarAttValue("S", "units", text);
  EXPECT_EQ(text, "m");
  // A number as text: the library's text of its first value.
  file.GetVarAttValue("S", "valid_min", text);
  EXPECT_EQ(text, "-90");
  float number = 0;
  file.GetVarAttValue("S", "valid_min", number);
  EXPECT_EQ(number, -90.0f);

  float value = 0;
  file.GetValue("S", value, 0, -1, -1, -1);
  EXPECT_EQ(value, 3.5f);

  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.GetValue("W", value, 0, -1, -1, -1); }, &texts), Numbers({103, 104}));
  EXPECT_EQ(texts[0], "No NetCDF variable of that name : W");
  EXPECT_EQ(HvTest::FailureMessages([&] { file.GetValue("W", text, 0, -1, -1); }), Numbers({103, 104}));

  // A missing scalar is only a report warning, the output keeps its value (a text is emptied).
  HvTest::TempDir reports;
  HvStc_g_report.Initialize(reports.Path(), "test");
  value = 7;
  text = "old";
  const HvTest::Output output = HvTest::Capture([&] {
    HvStc_g_report.Begin("f", "c", HvPltTime::Now());
    file.CheckAndGetValue("W", value);
    file.CheckAndGetValue("W", text);
  });
  EXPECT_EQ(value, 7);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(output.err.empty()) << output.err;
  EXPECT_NE(output.out.find("<warning>NetCDF variable not found : W</warning>"), std::string::npos) << output.out;
}

TEST_F(HvDfaNetCdfFileTest, TypeTexts)
{
  EXPECT_EQ(HvDfaNetCdfFile::GetType("NoType"), HvDfa_e_ncNoType);
  EXPECT_EQ(HvDfaNetCdfFile::GetType("Byte"), HvDfa_e_ncByte);
  EXPECT_EQ(HvDfaNetCdfFile::GetType("Double"), 6);
  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([] { HvDfaNetCdfFile::GetType("double"); }, &texts), Numbers({107, 106}));
  EXPECT_EQ(texts[0], "Unknown NetCDF type name : double");
}

// Opening an existing file, whatever the mode, leaves no descriptor of its own behind.
TEST_F(HvDfaNetCdfFileTest, OpenAndCloseLeaveNoDescriptorBehind)
{
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.Close();
  }
  const auto descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
  };
  const auto before = descriptors();
  for (const char* mode : {HvDfa_k_read, HvDfa_k_write})
  {
    HvDfaNetCdfFile file;
    file.Open(path, mode);
    file.Close();
  }
  EXPECT_EQ(descriptors(), before);
}

// An attribute of each type read back as text (the characters of a text or of bytes up to a zero
// one, else the first value as the library writes it) and as float (a character by its code).
TEST_F(HvDfaNetCdfFileTest, AttributesOfEachTypeAsTextAndAsFloat)
{
  HvDfaNetCdfFile file;
  Define(file);
  file.AddVarAtt("S", "d", 123456789.0);
  file.AddVarAtt("S", "f", 0.1f);
  file.AddVarAtt("S", "i", -42);
  file.AddVarAtt("S", "large", 123456789);
  file.AddVarAtt("S", "c", 'Z');
  file.AddVarAtt("S", "b", static_cast<unsigned char>(7));
  file.AddVarAtt("S", "bytes", std::vector<unsigned char>{65, 66, 0, 67});
  file.AddVarAtt("S", "empty", std::string());
  file.AddAtt("title", std::string("a\0b", 3));
  const struct
  {
    const char* name;
    std::string text;
    float number;
  } cases[] = {
      {"d", "1.23457e+08", 123456789.0f},
      {"f", "0.1", 0.1f},
      {"i", "-42", -42.0f},
      {"large", "123456789", 123456789.0f},
      {"c", "Z", 90.0f},
      {"b", "\x07", 7.0f},
      {"bytes", "AB", 65.0f},
      {"empty", "", 0.0f},
  };
  for (const auto& c : cases)
  {
    std::string text = "before";
    file.GetVarAttValue("S", c.name, text);
    EXPECT_EQ(text, c.text) << c.name;
    float number = -1.0f;
    file.GetVarAttValue("S", c.name, number);
    EXPECT_EQ(number, c.number) << c.name;
  }
  std::string title;
  file.GetAttValue("title", title);
  EXPECT_EQ(title, "a");
  // A missing attribute is a library failure: in the default mode, the end.
  EXPECT_EXIT(file.GetAttValue("none", title), testing::ExitedWithCode(3), "NetCDF: Attribute not found");
  EXPECT_EXIT(
      {
        float number = 0;
        file.GetVarAttValue("S", "none", number);
      },
      testing::ExitedWithCode(3), "NetCDF: Attribute not found");
}

// The value of a cell never written, through a handle: the variable's _FillValue, else the
// library's default for its type; nothing for a type of another size or an invalid handle.
TEST_F(HvDfaNetCdfFileTest, FillValuesThroughAHandle)
{
  HvDfaNetCdfFile file;
  Define(file);
  file.AddVarAtt("S", "_FillValue", 99.5f);
  file.AddVarAtt("B", "_FillValue", static_cast<unsigned char>(0x80));
  EXPECT_EQ(file.GetFillValue<float>(file.FindVariable("S")), 99.5f);
  EXPECT_EQ(file.GetFillValue<float>(file.FindVariable("V")), NC_FILL_FLOAT);
  EXPECT_EQ(file.GetFillValue<double>(file.FindVariable("TIME")), NC_FILL_DOUBLE);
  EXPECT_EQ(file.GetFillValue<unsigned char>(file.FindVariable("B")), 0x80);
  EXPECT_EQ(file.GetFillValue<char>(file.FindVariable("C")), NC_FILL_CHAR);
  EXPECT_EQ(file.GetFillValue<double>(file.FindVariable("S")), 0.0); // a float is not a double
  EXPECT_EQ(file.GetFillValue<float>(HvDfaNetCdfFile::Variable()), 0.0f);
  // An invalid handle moves no block, and no failure comes of it.
  float cells[2] = {1.0f, 2.0f};
  const size_t start[] = {0};
  const size_t count[] = {2};
  file.PutValues(HvDfaNetCdfFile::Variable(), cells, start, count);
  file.GetValues(HvDfaNetCdfFile::Variable(), cells, start, count);
  EXPECT_EQ(cells[0], 1.0f);
  const HvDfaNetCdfFile::Variable closed = file.FindVariable("S");
  file.Close();
  EXPECT_EQ(file.GetFillValue<float>(closed), 0.0f);
}

// In the default mode a failing library call prints the library's text on the error stream and
// ends the process with status 3; an index outside a fixed dimension is such a failure.
TEST_F(HvDfaNetCdfFileTest, DefaultModeEndsTheProcess)
{
  const struct
  {
    std::function<void(HvDfaNetCdfFile&)> call;
    std::string text;
  } cases[] = {
      {[](HvDfaNetCdfFile& file) { file.AddVar("W", HvDfa_e_ncFloat, "NODIM"); },
       "NetCDF: Invalid dimension ID or name"},
      {[](HvDfaNetCdfFile& file) { file.PutValue("S", 1.0f, 4, -1, -1, -1); }, "NetCDF: Index exceeds dimension bound"},
      {[](HvDfaNetCdfFile& file) { file.AddDim("X", 2); }, "NetCDF: String match to name in use"},
      {[](HvDfaNetCdfFile& file) { file.AddVarAtt("S", "a/b", 1); }, "NetCDF: Name contains illegal characters"},
      {[](HvDfaNetCdfFile& file) { file.AddVar("V", HvDfa_e_ncFloat, "X"); }, "NetCDF: String match to name in use"},
      // The library's objects read a name into a buffer of NC_MAX_NAME characters with its zero.
      {[](HvDfaNetCdfFile& file) { file.AddVar(std::string(NC_MAX_NAME, 'n'), HvDfa_e_ncFloat, "X"); },
       nc_strerror(NC_EMAXNAME)},
      {[](HvDfaNetCdfFile& file) { file.AddDim(std::string(NC_MAX_NAME, 'n'), 1); }, nc_strerror(NC_EMAXNAME)},
      {[](HvDfaNetCdfFile& file) { file.GetDim("NODIM"); }, "NetCDF: Invalid dimension ID or name"},
      {[](HvDfaNetCdfFile& file) { file.GetVarDimSize("C", 2); }, "NetCDF: Invalid dimension ID or name"},
      {[](HvDfaNetCdfFile& file) {
         file.Close();
         file.GetDim(0);
       },
       "NetCDF: Not a valid ID"},
      {[](HvDfaNetCdfFile& file) {
         file.PutValue("S", 1.0f, 0, -1, -1, -1);
         file.Close();
         file.SetPrefill(1);
       },
       "NetCDF: Not a valid ID"},
      // A handle belongs to its own file.
      {[this](HvDfaNetCdfFile& file) {
         HvDfaNetCdfFile other;
         other.Open(dir.File("other.nc"), HvDfa_k_replace);
         other.AddDim("X", 4);
         other.AddVar("S", HvDfa_e_ncFloat, "X");
         file.PutValue(other.FindVariable("S"), 1.0f, 0, -1, -1, -1);
       },
       "NetCDF: Not a valid ID"},
      {[](HvDfaNetCdfFile& file) {
         std::string text;
         file.GetVarAttValue("S", "none", text);
       },
       "NetCDF: Attribute not found"},
  };
  for (const auto& c : cases)
  {
    EXPECT_EXIT(
        {
          HvDfaNetCdfFile file;
          Define(file);
          c.call(file);
        },
        testing::ExitedWithCode(3), c.text);
  }
}

// The end of the process after a library failure is the run's failure road in short: the message
// with the library's reason and the file, the owner's exit hook, status "ko" in the open report.
std::string g_hookedFile;
void RemoveHookedFile() { std::remove(g_hookedFile.c_str()); }

TEST_F(HvDfaNetCdfFileTest, LibraryFailureEndsTheProcessThroughTheFailureRoad)
{
  HvTest::TempDir reports;
  g_hookedFile = dir.File("marker");
  HvTest::WriteFile(g_hookedFile, "x");
  EXPECT_EXIT(
      {
        // The report's copy on standard output is not looked at.
        std::freopen("/dev/null", "w", stdout);
        HvStc_g_report.Initialize(reports.Path(), "test");
        HvStc_g_report.Begin("f", "c", HvPltTime::Now());
        HvDfaNetCdfFile::SetExitHook(&RemoveHookedFile);
        HvDfaNetCdfFile file;
        Define(file);
        file.AddVar("W", HvDfa_e_ncFloat, "NODIM");
      },
      testing::ExitedWithCode(3), "00600109 .* : NetCDF: Invalid dimension ID or name : " + path);
  EXPECT_FALSE(std::filesystem::exists(g_hookedFile));
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(reports.Path()))
    files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 1u);
  const std::string report = HvTest::ReadFile(files[0]);
  EXPECT_NE(report.find("<error>" + Text(109) + "NetCDF: Invalid dimension ID or name : " + path +
                        "</error>\n"
                        "    <status>ko</status>\n</halvenor_function_report>\n"),
            std::string::npos)
      << report;

  // Without a report or a hook, and with no file open, the message still tells the library's text;
  // a file closed before is no longer named.
  EXPECT_EXIT(
      {
        HvDfaNetCdfFile file;
        file.AddDim("T", 0);
      },
      testing::ExitedWithCode(3), "00600109 .* : NetCDF: Not a valid ID\n");
  EXPECT_EXIT(
      {
        HvDfaNetCdfFile file;
        Define(file);
        file.Close();
        file.AddDim("T", 0);
      },
      testing::ExitedWithCode(3), "00600109 .* : NetCDF: Not a valid ID\n");
}

// After the first double write, failures are silent; the next double write reports the most
// recent one, and a bad index never writes another cell.
TEST_F(HvDfaNetCdfFileTest, SilentModeAfterTheFirstDoubleWrite)
{
  HvDfaNetCdfFile file;
  Define(file);
  file.PutValue("TIME", 0.5, 0, -1, -1);
  file.PutValue("S", 1.0f, 1, -1, -1, -1);
  const HvTest::Output quiet = HvTest::Capture([&] {
    file.PutValue("S", 9.0f, 4, -1, -1, -1);  // beyond X
    file.PutValue("S", 9.0f, -3, -1, -1, -1); // not an index
    file.AddVar("W", HvDfa_e_ncFloat, "NODIM");
  });
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(file.CheckVarNameExistence("W"), 0);

  Texts texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.PutValue("TIME", 1.5, 1, -1, -1); }, &texts), Numbers({102, 102}));
  EXPECT_EQ(texts,
            Texts({"NetCDF file error : NetCDF: Invalid dimension ID or name", "NetCDF file error : TEST CATCH"}));
  // The code stays until another failure replaces it.
  EXPECT_EQ(HvTest::FailureMessages([&] { file.PutValue("TIME", 2.5, 2, -1, -1); }), Numbers({102, 102}));
  // A handle of another file writes nothing here, where its number names another variable.
  {
    HvDfaNetCdfFile other;
    other.Open(dir.File("other.nc"), HvDfa_k_replace);
    other.AddDim("X", 4);
    other.AddVar("S", HvDfa_e_ncFloat, "X");
    file.PutValue(other.FindVariable("S"), 9.0f, 3, -1, -1, -1);
  }
  // That failure is still pending: Close reports it.
  Texts closing;
  EXPECT_EQ(HvTest::FailureMessages([&] { file.Close(); }, &closing), Numbers({102}));
  EXPECT_EQ(closing, Texts({"NetCDF file error : NetCDF: Not a valid ID"}));
  EXPECT_EQ(HvTest::NcDumpData(path, "S"), "_, 1, _, _");
  EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "0.5, 1.5, 2.5");

  // The first double write ends the default mode before it looks its variable up: a missing one
  // is its message, not the end of the process.
  HvDfaNetCdfFile::ResetErrorMode();
  HvDfaNetCdfFile other;
  Define(other);
  Texts missing;
  EXPECT_EQ(HvTest::FailureMessages([&] { other.PutValue("NONE", 0.5, 0, -1, -1); }, &missing), Numbers({102, 102}));
  EXPECT_EQ(missing[0], "NetCDF file error : NetCDF: Variable not found");
}

// A failure that is still pending when the file is closed, or a failed close, is reported.
TEST_F(HvDfaNetCdfFileTest, CloseReportsWhatDidNotReachTheFile)
{
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.PutValue("TIME", 0.5, 0, -1, -1);
    HvTest::Capture([&] { file.PutValue("S", 9.0f, 7, -1, -1, -1); });
    Texts texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { file.Close(); }, &texts), Numbers({102}));
    EXPECT_EQ(texts, Texts({"NetCDF file error : NetCDF: Index exceeds dimension bound"}));
  }
  HvDfaNetCdfFile::ResetErrorMode();
  // The same failure on a file left to the destructor, which cannot fail: it still reports it.
  {
    const HvTest::Output output = HvTest::Capture([&] {
      HvDfaNetCdfFile file;
      Define(file);
      file.PutValue("TIME", 0.5, 0, -1, -1);
      file.PutValue("S", 9.0f, 7, -1, -1, -1);
    });
    EXPECT_EQ(HvTest::MessageNumbers(output.err), Numbers({102}));
    EXPECT_NE(output.err.find("NetCDF: Index exceeds dimension bound"), std::string::npos) << output.err;
  }
  HvDfaNetCdfFile::ResetErrorMode();

  // The disk takes the definitions but refuses the records when the library writes them out at
  // close.
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.Close();
  }
  const rlim_t defined = static_cast<rlim_t>(std::filesystem::file_size(path));
  EXPECT_EXIT(CloseBeyondSizeLimit(defined + 16, true), testing::ExitedWithCode(0),
              "00600102 NetCDF file error : File too large");
  // The same failure in the default mode ends the process.
  EXPECT_EXIT(CloseBeyondSizeLimit(100, false), testing::ExitedWithCode(3), "File too large");
}
} // namespace

namespace
{
// A block of four values of the variable's own type through the file and back: by name, the
// block whole, one value alone and through the typed reader; through a handle found once (for the types that have the
// form), the block reversed.
// The typed reader of T at index i of a variable of one dimension.
template <class T>
T Typed(HvDfaNetCdfFile& file, const std::string& var, long i)
{
  if constexpr (std::is_same_v<T, unsigned char>)
    return file.GetUCharValue(var, i, -1, -1, -1);
  else if constexpr (std::is_same_v<T, char>)
    return file.GetCharValue(var, i, -1, -1, -1);
  else if constexpr (std::is_same_v<T, short>)
    return file.GetShortValue(var, i, -1, -1, -1);
  else if constexpr (std::is_same_v<T, int>)
    return file.GetIntValue(var, i, -1, -1, -1);
  else if constexpr (std::is_same_v<T, float>)
    return file.GetFloatValue(var, i, -1, -1, -1);
  else
    return file.GetDoubleValue(var, i, -1, -1, -1);
}

template <class T>
void ExpectRoundTrip(HvDfaNetCdfFile& file, const std::string& var, const T (&values)[4])
{
  file.PutValues(var, values, 4, 0, 0, 0, 0, -1, -1, -1);
  T back[4] = {};
  file.GetValues(var, back, 4, 0, 0, 0, 0, -1, -1, -1);
  T one{};
  file.GetValue(var, one, 2, -1, -1, -1);
  EXPECT_EQ(one, values[2]) << var;
  EXPECT_EQ(Typed<T>(file, var, 1), values[1]) << var << " typed reader";
  EXPECT_EQ(Typed<T>(file, var, 3), values[3]) << var << " typed reader";
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(back[i], values[i]) << var << " " << i;
  if constexpr (!std::is_same_v<T, short> && !std::is_same_v<T, int>)
  {
    const HvDfaNetCdfFile::Variable handle = file.FindVariable(var);
    const T reversed[4] = {values[3], values[2], values[1], values[0]};
    const size_t start[] = {0};
    const size_t count[] = {4};
    file.PutValues(handle, reversed, start, count);
    file.GetValues(handle, back, start, count);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(back[i], values[3 - i]) << var << " by handle " << i;
  }
}
} // namespace

// Each value type goes to the library's call of its own type: extremes come back unchanged,
// and a byte travels bit for bit (stored signed, read back unsigned).
TEST_F(HvDfaNetCdfFileTest, EveryValueTypeComesBackAsWritten)
{
  const unsigned char bytes[] = {0, 127, 128, 255};
  const char chars[] = {'a', '\0', ' ', '~'};
  const short shorts[] = {-32768, -1, 0, 32767};
  const int ints[] = {-2147483647 - 1, -1, 65536, 2147483647};
  const float floats[] = {-3.4e38f, 1.0e-38f, 0.1f, 16777217.0f};
  const double doubles[] = {-1.0e300, 5.0e-324, 0.1, 9007199254740993.0};
  HvDfaNetCdfFile file;
  file.Open(path, HvDfa_k_replace);
  file.AddDim("X", 4);
  for (const char* type : {"Byte", "Char", "Short", "Int", "Float", "Double"})
    file.AddVar(type, HvDfaNetCdfFile::GetType(type), "X");
  ExpectRoundTrip(file, "Byte", bytes);
  ExpectRoundTrip(file, "Char", chars);
  ExpectRoundTrip(file, "Short", shorts);
  ExpectRoundTrip(file, "Int", ints);
  ExpectRoundTrip(file, "Float", floats);
  ExpectRoundTrip(file, "Double", doubles);
  file.Close();
  EXPECT_EQ(HvTest::NcDumpData(path, "Byte"), "-1, -128, 127, 0");
  EXPECT_EQ(HvTest::NcDumpData(path, "Short"), "-32768, -1, 0, 32767");
}

// A silent lookup answers for the exact text of a name and sends nothing, even in the default
// mode; a reported one goes by the library's lookup, which takes a name in its normal form.
TEST_F(HvDfaNetCdfFileTest, SilentLookupTakesTheExactNameOnly)
{
  const std::string composed = "T\xC3\xA9MP";    // e acute as one character
  const std::string decomposed = "Te\xCC\x81MP"; // e, then the combining acute accent
  HvDfaNetCdfFile file;
  file.Open(path, HvDfa_k_replace);
  file.AddDim("X", 4);
  file.AddDim(composed, 1);
  file.AddVar(composed, HvDfa_e_ncFloat, "X");
  file.AddAtt(composed, "g");
  file.AddVarAtt(composed, composed, "v");
  const HvTest::Output output = HvTest::Capture([&] {
    // Each existence test: the name as written is there, its other form is not.
    const std::function<int(const std::string&)> lookups[] = {
        [&](const std::string& name) { return file.CheckDimNameExistence(name); },
        [&](const std::string& name) { return file.CheckVarNameExistence(name); },
        [&](const std::string& name) { return file.CheckAttNameExistence(name); },
        [&](const std::string& name) { return file.CheckVarAttNameExistence(composed, name); },
    };
    for (std::size_t k = 0; k < std::size(lookups); ++k)
    {
      EXPECT_EQ(lookups[k](composed), 1) << k;
      EXPECT_EQ(lookups[k](decomposed), 0) << k;
    }
    EXPECT_TRUE(file.FindVariable(composed).IsValid());
    EXPECT_FALSE(file.FindVariable(decomposed).IsValid());
    EXPECT_FALSE(file.FindVariable("NONE").IsValid());
    EXPECT_EQ(file.GetNumberOfVarDims(decomposed), 1);
  });
  EXPECT_EQ(output.err, "");
  // The reported lookup of a missing name is a library failure: in the default mode, the end.
  EXPECT_EXIT(file.GetNumberOfVarDims("NONE"), testing::ExitedWithCode(3), "NetCDF: Variable not found");
}

namespace
{
// The name of a library object by position, or "<none>".
template <class Object>
std::string NameOf(Object* object)
{
  return object != nullptr ? std::string(object->name()) : "<none>";
}
} // namespace

// The library objects by position, in the order of definition, and the variable's current
// corner, from which the library's own reads start.
TEST_F(HvDfaNetCdfFileTest, ObjectsByPositionAndTheCurrentCorner)
{
  HvDfaNetCdfFile file;
  Define(file);
  file.AddAtt("title", "t");
  file.AddAtt("summary", "s");
  file.AddVarAtt("S", "valid_min", -90.0);
  file.AddVarAtt("S", "units", std::string("m"));
  EXPECT_EQ(NameOf(file.GetDim(0)), "T");
  EXPECT_EQ(NameOf(file.GetDim(2)), "Y");
  EXPECT_EQ(NameOf(file.GetVar(0)), "TIME");
  EXPECT_EQ(NameOf(file.GetVar(3)), "C");
  EXPECT_EQ(NameOf(file.GetVarDim("C", 0)), "X");
  EXPECT_EQ(NameOf(file.GetVarDim("C", 1)), "Y");
  EXPECT_EQ(file.GetVarDimSize("C", 1), 8);
  const std::unique_ptr<NcAtt> summary(file.GetAtt(1));
  const std::unique_ptr<NcAtt> units(file.GetVarAtt("S", 1));
  const std::unique_ptr<NcAtt> validMin(file.GetVarAtt("S", 0));
  EXPECT_EQ(NameOf(summary.get()), "summary");
  EXPECT_EQ(NameOf(units.get()), "units");
  EXPECT_EQ(NameOf(validMin.get()), "valid_min");
  // The objects follow each definition, also one of a dimension or an attribute alone.
  file.AddDim("Z", 2);
  EXPECT_EQ(NameOf(file.GetDim(3)), "Z");
  file.AddAtt("source", "s");
  const std::unique_ptr<NcAtt> source(file.GetAtt(2));
  EXPECT_EQ(NameOf(source.get()), "source");
  file.AddVar("W", HvDfa_e_ncFloat, "Z");
  EXPECT_EQ(NameOf(file.GetVar(5)), "W");

  for (long x = 0; x < 4; ++x)
    for (long t = 0; t < 3; ++t)
      file.PutValue("V", static_cast<float>(10 * t + x), t, x, -1, -1);
  struct Case
  {
    long i0;
    long i1;
    float first; // the value at the corner
  } const cases[] = {
      {2, 1, 21.0f},
      {1, -1, 10.0f}, // -1 ends the indices: the rest start at 0
      {0, 3, 3.0f},
  };
  for (const Case& c : cases)
  {
    file.SetCur("V", c.i0, c.i1, -1, -1);
    float value = -1.0f;
    EXPECT_TRUE(file.GetVar("V")->get(&value, 1, 1));
    EXPECT_EQ(value, c.first) << c.i0 << ", " << c.i1;
  }
}

// The objects handed out are those of the open file, on a file just created and on one opened for
// writing: what is written through them reaches the file and is there after Close, and they see
// what the layer writes.
TEST_F(HvDfaNetCdfFileTest, ObjectsHandedOutAreThoseOfTheOpenFile)
{
  // Through each accessor's object, a change whose trace the dump of the closed file shows, and the
  // value of V at (1, 3) in that file.
  struct Case
  {
    const char* accessor;
    std::function<bool(HvDfaNetCdfFile&)> write;
    std::string trace;
    float at13 = NC_FILL_FLOAT;
  } const cases[] = {
      {"GetVar",
       [](HvDfaNetCdfFile& file) {
         const float value = 7.5f;
         NcVar* var = file.GetVar("V");
         // The attribute last, so that the layer's next write finds the file in definition mode.
         return var->set_cur(1, 3) && var->put(&value, 1, 1) && var->add_att("long_name", "speed");
       },
       "V:long_name = \"speed\" ;", 7.5f},
      {"GetVarAtt",
       [](HvDfaNetCdfFile& file) {
         const std::unique_ptr<NcAtt> att(file.GetVarAtt("S", "units"));
         return att->rename("UNITS");
       },
       "S:UNITS = \"degC\" ;"},
      {"GetAtt",
       [](HvDfaNetCdfFile& file) {
         const std::unique_ptr<NcAtt> att(file.GetAtt("title"));
         return att->rename("TITLE");
       },
       ":TITLE = \"one\" ;"},
      {"GetDim", [](HvDfaNetCdfFile& file) { return file.GetDim("Y")->rename("W"); }, "W = 8 ;"},
      {"GetVarDim", [](HvDfaNetCdfFile& file) { return file.GetVarDim("B", 0)->rename("Z"); }, "Z = 4 ;"},
  };
  for (const char* mode : {HvDfa_k_replace, HvDfa_k_write})
  {
    for (const Case& c : cases)
    {
      const std::string what = std::string(mode) + " " + c.accessor;
      HvDfaNetCdfFile file;
      Define(file);
      file.AddAtt("title", "one");
      file.AddVarAtt("S", "units", std::string("degC"));
      if (mode == std::string(HvDfa_k_write))
      {
        file.Close();
        file.Open(path, mode);
      }
      // Taken before any record is written.
      NcDim* records = file.GetDim("T");
      NcDim* varRecords = file.GetVarDim("V", 0);
      ASSERT_TRUE(records != nullptr && varRecords != nullptr) << what;
      ASSERT_TRUE(c.write(file)) << what;
      file.PutValue("V", 21.0f, 2, 1, -1, -1);
      EXPECT_EQ(records->size(), 3) << what;
      EXPECT_EQ(varRecords->size(), 3) << what;
      // A corner set through the layer is the one the object reads from.
      file.SetCur("V", 2, 1, -1, -1);
      float value = -1.0f;
      EXPECT_TRUE(file.GetVar("V")->get(&value, 1, 1)) << what;
      EXPECT_EQ(value, 21.0f) << what;
      file.Close();
      const std::string dump = HvTest::NcDump("", path);
      EXPECT_NE(dump.find(c.trace), std::string::npos) << what << "\n" << dump;
      EXPECT_NE(dump.find("T = UNLIMITED ; // (3 currently)"), std::string::npos) << what << "\n" << dump;
      HvDfaNetCdfFile read(path, HvDfa_k_read);
      EXPECT_EQ(read.GetFloatValue("V", 1, 3, -1, -1), c.at13) << what;
    }
  }
}

// Writes and lookups of the objects, round after round, open nothing: the file is opened once.
TEST_F(HvDfaNetCdfFileTest, WritesAndLookupsOpenNoDescriptor)
{
  const HvTest::ChildResult child = HvTest::RunInChild([&] {
    const rlimit limit{64, 64};
    setrlimit(RLIMIT_NOFILE, &limit);
    const auto descriptors = [] {
      return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    HvDfaNetCdfFile file;
    Define(file);
    file.AddVarAtt("S", "units", std::string("degC"));
    const auto open = descriptors();
    for (long round = 0; round < 1000; ++round)
    {
      file.PutValue("V", static_cast<float>(round), round, 0, -1, -1);
      const std::unique_ptr<NcAtt> units(file.GetVarAtt("S", "units"));
      if (file.GetVar("V") == nullptr || file.GetDim("T") == nullptr || units == nullptr ||
          file.GetVarDim("V", 1) == nullptr || file.GetDim("T")->size() != round + 1)
        return 1;
    }
    if (descriptors() != open)
      return 2;
    file.Close();
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status << child.err;
}

// Texts written through the block form reach the cells that the counts and starts name, on a
// variable of three dimensions; a start of -1 counts as 0.
TEST_F(HvDfaNetCdfFileTest, TextBlocksOnThreeDimensions)
{
  int id = -1;
  int dims[3] = {};
  int var = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "T", 3, &dims[0]), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "D", 3, &dims[1]), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "L", 4, &dims[2]), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "MODE", NC_CHAR, 3, dims, &var), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
  {
    HvDfaNetCdfFile file;
    file.Open(path, HvDfa_k_write);
    const std::string block[] = {"a", "bb", "ccc", "dddd", "e", "ff"};
    file.PutValues("MODE", block, 2, 3, 1, 0); // (1, 0) to (2, 2)
    const std::string corner[] = {"z"};
    file.PutValues("MODE", corner, 1, 1, -1, -1); // (0, 0)
    std::string back[9];
    file.GetValues("MODE", back, 3, 3, 0, 0);
    EXPECT_EQ(std::vector<std::string>(back, back + 9),
              (std::vector<std::string>{"z", "", "", "a", "bb", "ccc", "dddd", "e", "ff"}));
    std::string one = "?";
    file.GetValues("MODE", &one, 1, 1, -1, -1); // starts of -1 count as 0
    EXPECT_EQ(one, "z");
    file.GetValues("MODE", &one, 1, 1, 2, 1);
    EXPECT_EQ(one, "e");
  }
  EXPECT_EQ(HvTest::NcDumpData(path, "MODE"), "\"z\", \"\", \"\", \"a\", \"bb\", \"ccc\", \"dddd\", \"e\", \"ff\"");
  // Two dimensions: text k at index start + k; one dimension: the first text.
  {
    HvDfaNetCdfFile file;
    Define(file);
    file.AddVar("NAME", HvDfa_e_ncChar, "Y");
    const std::string texts[] = {"ab", "cde"};
    file.PutValues("C", texts, 2, 0, 1, -1);
    file.PutValues("NAME", texts + 1, 1, 0, -1, -1);
    std::string back[4];
    file.GetValues("C", back, 4, 0, -1, -1);
    EXPECT_EQ(std::vector<std::string>(back, back + 4), (std::vector<std::string>{"", "ab", "cde", ""}));
    const std::string first[] = {"x", "yz"};
    file.PutValues("C", first, 2, 0, -1, -1); // a start of -1 counts as 0
    file.GetValues("C", back, 4, 0, 0, -1);
    EXPECT_EQ(std::vector<std::string>(back, back + 4), (std::vector<std::string>{"x", "yz", "cde", ""}));
    file.GetValues("C", back, 1, 0, 2, -1);
    EXPECT_EQ(back[0], "cde");
    file.GetValues("NAME", back + 3, 1, 0, -1, -1);
    EXPECT_EQ(back[3], "cde");
  }
}

// Written data reaches the file at a flush, while the file stays open; a file object without a
// file has nothing to flush.
TEST_F(HvDfaNetCdfFileTest, FlushPutsTheDataOnTheDisk)
{
  HvDfaNetCdfFile none;
  none.Flush();
  HvDfaNetCdfFile file;
  Define(file);
  file.PutValue("TIME", 2.5, 0, -1, -1);
  file.PutValue("S", 4.5f, 1, -1, -1, -1);
  file.Flush();
  EXPECT_EQ(HvTest::NcDumpData(path, "TIME"), "2.5");
  EXPECT_EQ(HvTest::NcDumpData(path, "S"), "_, 4.5, _, _");
  file.Close();
}

// A scalar of each type read through CheckAndGetValue; a missing one leaves the output as it was.
TEST_F(HvDfaNetCdfFileTest, CheckAndGetValueOfEachType)
{
  int id = -1;
  int var = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER, &id), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "CHAR", NC_CHAR, 0, nullptr, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "DOUBLE", NC_DOUBLE, 0, nullptr, &var), NC_NOERR);
  int dim = -1;
  ASSERT_EQ(nc_def_dim(id, "N", 3, &dim), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "WORD", NC_CHAR, 1, &dim, &var), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "LIST", NC_FLOAT, 1, &dim, &var), NC_NOERR);
  ASSERT_EQ(nc_enddef(id), NC_NOERR);
  const float list[] = {1.5f, 2.5f, 3.5f};
  ASSERT_EQ(nc_put_var_text(id, 2, "xyz"), NC_NOERR);
  ASSERT_EQ(nc_put_var_float(id, 3, list), NC_NOERR);
  const char mode = 'D';
  const double julian = 20605.125;
  ASSERT_EQ(nc_put_var_text(id, 0, &mode), NC_NOERR);
  ASSERT_EQ(nc_put_var_double(id, 1, &julian), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);

  HvDfaNetCdfFile file;
  file.Open(path, HvDfa_k_read);
  char c = ' ';
  double d = 0.0;
  file.CheckAndGetValue("CHAR", c);
  file.CheckAndGetValue("DOUBLE", d);
  EXPECT_EQ(c, 'D');
  EXPECT_EQ(d, 20605.125);
  // A variable of dimensions: its first cell.
  std::string text;
  file.CheckAndGetValue("WORD", text);
  EXPECT_EQ(text, "xyz");
  float first = 0;
  file.CheckAndGetValue("LIST", first);
  EXPECT_EQ(first, 1.5f);

  HvTest::TempDir reports;
  HvStc_g_report.Initialize(reports.Path(), "test");
  const HvTest::Output output = HvTest::Capture([&] {
    HvStc_g_report.Begin("f", "c", HvPltTime::Now());
    file.CheckAndGetValue("char", c);
    file.CheckAndGetValue("double", d);
  });
  EXPECT_EQ(c, 'D');
  EXPECT_EQ(d, 20605.125);
  EXPECT_EQ(output.err, "");
  EXPECT_NE(output.out.find("<warning>NetCDF variable not found : char</warning>\n"
                            "    <warning>NetCDF variable not found : double</warning>"),
            std::string::npos)
      << output.out;
}
