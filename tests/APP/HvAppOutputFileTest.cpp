// The output file on its own, in process: what it replaces, where it writes, and what it leaves.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "HvAppOutputFile.h"
#include "HvStcError.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
namespace fs = std::filesystem;

class HvAppOutputFileTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }

  // Everything in a folder, hidden entries and their content included.
  std::vector<std::string> Entries(const std::string& folder) const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void TearDown() override
  {
    for (const int descriptor : held)
      close(descriptor);
    HvTest::ResetServices();
  }

  // A creator that makes the file as the writer does (exclusively), with that content, and holds
  // it open to the end of the test.
  HvAppOutputFile::Creator Making(const std::string& content)
  {
    return [this, content](const std::string& name) {
      const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      ASSERT_GE(descriptor, 0) << name;
      held.push_back(descriptor);
      ASSERT_EQ(write(descriptor, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    };
  }

  HvTest::TempDir dir;
  std::vector<int> held;
};

// An existing file is replaced only when it is empty or begins as a NetCDF file does.
TEST_F(HvAppOutputFileTest, OnlyAnEmptyOrNetCdfFileIsReplaced)
{
  const struct
  {
    std::string content;
    bool replaced;
  } cases[] = {
      {"", true},
      {std::string("CDF\x01", 4), true},
      {std::string("CDF\x02\0\0\0\x03", 8), true},
      {std::string("\x89HDF\r\n\x1a\n", 8), true},
      {std::string("\x89HDF\r\n\x1a", 7), false},
      {"CDF", false},
      {std::string("CDF\x03", 4), false},
      {"//ODV Spreadsheet V4.0\n", false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.content);
    HvTest::WriteFile(dir.File("out.nc"), c.content);
    HvAppOutputFile output;
    if (c.replaced)
    {
      output.Check(dir.File("out.nc"), {}, {});
      continue;
    }
    EXPECT_EQ(HvTest::FailureMessages([&] { output.Check(dir.File("out.nc"), {}, {}); }), std::vector<int>{16963});
    EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), c.content);
  }
}

// Once the writer's creation has begun, a failure removes the file it left and the run's folder,
// and nothing else; a success puts the file in place and leaves no folder behind.
TEST_F(HvAppOutputFileTest, TheRunsFolderAndFileGoWhateverTheEnd)
{
  HvTest::WriteFile(dir.File("out.nc"), std::string("CDF\x01", 4));
  HvTest::WriteFile(dir.File("keep.txt"), "kept");
  const std::vector<std::string> before = {"keep.txt", "out.nc"};
  const auto fail = [](const HvAppOutputFile::Creator& create) {
    return [create](const std::string& name) {
      if (create)
        create(name);
      throw HvStc_e_errorRaised;
    };
  };
  for (const bool made : {true, false})
  {
    SCOPED_TRACE(made ? "the creation made the file" : "the creation made nothing");
    HvAppOutputFile output;
    output.Check(dir.File("out.nc"), {}, {});
    HvTest::Output ignored;
    EXPECT_TRUE(HvTest::ThrowsError([&] { output.Create(fail(made ? Making("half") : nullptr)); }, ignored));
    output.Discard();
    EXPECT_EQ(Entries(dir.Path()), before);
  }

  HvAppOutputFile output;
  output.Check(dir.File("out.nc"), {}, {});
  output.Create(Making("new"));
  EXPECT_EQ(fs::path(output.GetTemporaryName()).parent_path().filename().string(),
            ".out.nc." + std::to_string(getpid()) + ".tmp");
  output.Sync();
  output.Commit();
  EXPECT_EQ(Entries(dir.Path()), before);
  EXPECT_EQ(HvTest::ReadFile(dir.File("out.nc")), "new");
}

// The folder checked is held: a folder moved after the check keeps nothing of the run, and the run
// does not put the new file in place where the output path no longer leads.
TEST_F(HvAppOutputFileTest, AFolderMovedAfterTheCheckFailsTheCommit)
{
  fs::create_directory(dir.File("outdir"));
  HvAppOutputFile output;
  output.Check(dir.File("outdir/out.nc"), {}, {});
  output.Create(Making("new"));
  output.Sync();
  fs::rename(dir.File("outdir"), dir.File("moved"));
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { output.Commit(); }, &texts), std::vector<int>{16964});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(HvTest::EndsWith(texts[0], " : " + dir.File("outdir"))) << texts[0];
  output.Discard();
  EXPECT_EQ(Entries(dir.File("moved")), std::vector<std::string>());
  EXPECT_FALSE(fs::exists(dir.File("outdir")));
}
} // namespace
