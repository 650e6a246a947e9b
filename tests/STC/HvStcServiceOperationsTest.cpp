// Operations of the error, catalogue and log services called by name: each main road and each
// failure that the services define.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>

#include "HvStcCatManager.h"
#include "HvStcError.h"
#include "HvStcLogFile.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
class HvStcServiceOperationsTest : public testing::Test
{
protected:
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }
};

TEST_F(HvStcServiceOperationsTest, PrintWritesTheTextUnchangedOnTheErrorStream)
{
  const auto out = HvTest::Capture([] {
    HvStcError::Print("first");
    HvStcError::Print(" line\nsecond, no line feed");
    HvStcError::Print("");
  });
  EXPECT_EQ(out.err, "first line\nsecond, no line feed");
  EXPECT_EQ(out.out, "");
}

TEST_F(HvStcServiceOperationsTest, GetDateGivesTheDayAndTimeOfNow)
{
  const std::string date = HvStcError::GetDate();
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(date, parts, std::regex(R"((\d\d)/(\d\d)/(\d{4}) (\d\d):(\d\d):(\d\d))"))) << date;
  EXPECT_GE(std::stoi(parts[1]), 1);
  EXPECT_LE(std::stoi(parts[1]), 31);
  EXPECT_GE(std::stoi(parts[2]), 1);
  EXPECT_LE(std::stoi(parts[2]), 12);
  EXPECT_GE(std::stoi(parts[3]), 2024);
  EXPECT_LE(std::stoi(parts[4]), 23);
  EXPECT_LE(std::stoi(parts[5]), 59);
  EXPECT_LE(std::stoi(parts[6]), 60);
}

void ThrowAnotherType() { throw std::runtime_error("not the error exception"); }
// An exception that leaves a function that lets none through ends the process.
void LetNoneThrough(void (*body)()) noexcept { body(); }

TEST(HvStcServiceOperationsDeathTest, HandleNoCatchPrintsTheFatalLineAndExits255)
{
  // Called by name, and reached by an exception of another type than the error exception.
  EXPECT_EXIT(HvStcError::HandleNoCatch(), testing::ExitedWithCode(255),
              "^\\[HvStcError 1\\.7 409\\] Fatal error : no catch for an exeption\n$");
  EXPECT_EXIT(
      {
        HvStcError service;
        LetNoneThrough(&ThrowAnotherType);
      },
      testing::ExitedWithCode(255), "^\\[HvStcError 1\\.7 409\\] Fatal error : no catch for an exeption\n$");
}

TEST_F(HvStcServiceOperationsTest, GetMessageReadsOneMessageOrGivesTheEmptyText)
{
  HvTest::TempDir dir;
  const std::string catalogue = std::string(HV_TEST_CATALOGUE_DIR) + "/HvStcError.en.cat";
  HvStcCatManager service;
  const auto out = HvTest::Capture([&] {
    // Message 303 of set 1: the log file's context of a failed append.
    EXPECT_EQ(service.GetMessage(catalogue, 1, 303), HvStc_g_catManager.GetError(4, 303));
    EXPECT_FALSE(service.GetMessage(catalogue, 1, 303).empty());
    // A number, a set or a file that is not there: the empty text, never an exception.
    EXPECT_EQ(service.GetMessage(catalogue, 1, 999999), "");
    EXPECT_EQ(service.GetMessage(catalogue, 7, 303), "");
    EXPECT_EQ(service.GetMessage(dir.File("missing.cat"), 1, 303), "");
  });
  // The missing file and message are told on the error stream.
  EXPECT_NE(out.err.find(dir.File("missing.cat")), std::string::npos) << out.err;
}

TEST_F(HvStcServiceOperationsTest, AddMessageAppendsEachTextAndReportsAWriteThatFails)
{
  HvTest::TempDir dir;
  {
    HvStcLogFile log(dir.File("run.log"));
    ASSERT_EQ(log.IsBad(), 0);
    log.AddMessage("one\n");
    log.AddMessage("two\n");
    // On the disk at once, the file closed between messages.
    EXPECT_EQ(HvTest::ReadFile(dir.File("run.log")), "one\ntwo\n");
    log.Close();
    log.AddMessage("three\n");
  }
  EXPECT_EQ(HvTest::ReadFile(dir.File("run.log")), "one\ntwo\nthree\n");

  // The log closed, then replaced by a folder: the open of the next message fails (312, 305),
  // then the context (303), and the log is bad. (A write that fails, 307, is met at the file size
  // limit by the error service's test.)
  HvStcLogFile moved(dir.File("moved.log"));
  moved.AddMessage("kept\n");
  moved.Close();
  std::filesystem::remove(dir.File("moved.log"));
  std::filesystem::create_directory(dir.File("moved.log"));
  EXPECT_EQ(HvTest::FailureMessages([&] { moved.AddMessage("lost\n"); }), (std::vector<int>{312, 305, 303}));
  EXPECT_EQ(moved.IsBad(), 1);
}
} // namespace
