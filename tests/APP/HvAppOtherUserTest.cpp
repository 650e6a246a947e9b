// Runs beside another user: links, files and folders that another account may plant or share.

#include "HvAppOtherUserFixture.h"

namespace
{
// A link at the output path is written through only when the user or root owns it, as the kernel
// does for links in shared folders: another user who may write the folder cannot point the output
// at one of the user's files. Refused before the input is read (here an input that cannot be read).
TEST_F(HvAppOtherUserTest, AnOutputLinkOfAnotherUserIsRefused)
{
  Folder("shared", 0777);
  const std::string previous = k_previousOutput;
  const struct
  {
    const char* what;
    uid_t runner;
    std::vector<std::pair<std::string, uid_t>> links; // each leads to the next, the last to data.nc
    std::string refused;                              // the link refused, empty when written through
  } cases[] = {
      {"root, another user's link", 0, {{"daily.nc", other}}, "shared/daily.nc"},
      {"root, through another user's link", 0, {{"chain.nc", 0}, {"daily.nc", other}}, "shared/daily.nc"},
      {"root, its own link", 0, {{"daily.nc", 0}}, ""},
      {"a user, root's link", other, {{"daily.nc", 0}}, ""},
      {"a user, its own link", other, {{"daily.nc", other}}, ""},
      {"a user, a third user's link", other, {{"daily.nc", third}}, "shared/daily.nc"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    for (const char* name : {"data.nc", "daily.nc", "chain.nc"})
      fs::remove(dir.File(std::string("shared/") + name));
    const std::string data = dir.File("shared/data.nc");
    HvTest::WriteFile(data, previous);
    ASSERT_EQ(chown(data.c_str(), c.runner, c.runner), 0);
    for (std::size_t i = 0; i < c.links.size(); ++i)
    {
      const std::string link = dir.File("shared/" + c.links[i].first);
      fs::create_symlink(i + 1 < c.links.size() ? c.links[i + 1].first : "data.nc", link);
      ASSERT_EQ(lchown(link.c_str(), c.links[i].second, c.links[i].second), 0);
    }
    const std::string output = "shared/" + c.links[0].first;

    const auto outcome =
        ConvertAs(c.runner, {"odv-lion.par", c.refused.empty() ? "odv-lion.txt" : "missing.txt", "odv", output});
    for (const auto& link : c.links)
      EXPECT_TRUE(fs::is_symlink(dir.File("shared/" + link.first)));
    EXPECT_EQ(TemporaryFiles(dir.File("shared")), std::vector<std::string>());
    if (c.refused.empty())
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(Run("ncdump -h " + data).find(k_odvExampleTime), std::string::npos);
      continue;
    }
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16961, c.refused), Message(1, 16966),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16961) + c.refused, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(data), previous);
  }
}

// An output that the user could not replace is told before the conversion starts (here with an input
// that cannot even be read), not at the rename after it: another user's file in a sticky folder
// (such as /tmp) or any file in a folder the user may not write in. The user's own file there, or
// another user's file in a folder that is not sticky, is replaced; the new file then takes nothing of
// another user's file (its mode is that of any new file).
TEST_F(HvAppOtherUserTest, AnOutputThatCannotBeReplacedIsRefusedBeforeTheConversion)
{
  Folder("sticky", 01777);
  Folder("shared", 0777);
  Folder("closed", 0755);
  const std::string previous = k_previousOutput;
  const mode_t mask = umask(0);
  umask(mask);
  const struct
  {
    std::string folder;
    uid_t owner; // of the file that the run would replace
    mode_t mode;
    std::string refused; // the system's reason, empty when replaced
    mode_t newMode;
  } cases[] = {
      {"sticky", 0, 0666, "Operation not permitted", 0},
      {"closed", 0, 0666, "Permission denied", 0},
      {"sticky", other, 0644, "", 0644},
      // Another user's file chooses nothing of the new one: it is made as any new file.
      {"shared", 0, 0666, "", static_cast<mode_t>(0666 & ~mask)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.folder + " " + std::to_string(c.owner));
    ClearRun();
    const std::string output = c.folder + "/out.nc";
    HvTest::WriteFile(dir.File(output), previous);
    ASSERT_EQ(chown(dir.File(output).c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(dir.File(output).c_str(), c.mode), 0);

    const auto outcome =
        ConvertAs(other, {"odv-lion.par", c.refused.empty() ? "odv-lion.txt" : "missing.txt", "odv", output});
    EXPECT_EQ(TemporaryFiles(dir.File(c.folder)), std::vector<std::string>());
    struct stat after = {};
    ASSERT_EQ(stat(dir.File(output).c_str(), &after), 0);
    if (c.refused.empty())
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(after.st_uid, other);
      EXPECT_EQ(after.st_mode & 07777, c.newMode) << std::oct << after.st_mode;
      continue;
    }
    EXPECT_EQ(outcome.status, 255);
    const std::string complement = output + " : " + c.refused;
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16962, complement), Message(1, 16966),
                                                       Message(1, 16911), Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16962) + complement, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(dir.File(output)), previous);
    EXPECT_EQ(after.st_uid, c.owner);
  }
}

// Another user owns the output's folder (mode 0777) and takes its write permission away just after
// the rename, as one that flips the folder's mode in a loop does now and then: the run's empty
// folder cannot be removed. The run has succeeded all the same: exit 0, the whole report with its
// status "ok", and a warning in the log that names the folder left and the reason.
TEST_F(HvAppOtherUserTest, AFolderClosedByItsOwnerJustAfterTheRenameLeavesTheRunASuccess)
{
  Folder("drop", 0777);
  ASSERT_EQ(chown(dir.File("drop").c_str(), third, third), 0);
  HvTest::WriteFile(dir.File("drop/out.nc"), k_previousOutput);
  ASSERT_EQ(chown(dir.File("drop/out.nc").c_str(), other, other), 0);
  int outFd;
  int errFd;
  const pid_t child =
      StartHeldAt(other, "renamed", {"odv-lion.par", "odv-lion.txt", "odv", "drop/out.nc"}, outFd, errFd);
  const auto owner = HvTest::RunInChild([&] {
    BecomeUser(third);
    return chmod(dir.File("drop").c_str(), 0555) == 0 ? 0 : 1;
  });
  kill(child, SIGCONT);
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(owner.status, 0) << owner.err;
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Elements elements = Report(outcome);
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements.front(), "status=ok");
  EXPECT_EQ(elements.back(), "parameter=PSAL");
  EXPECT_NE(Run("ncdump -h " + dir.File("drop/out.nc")).find(k_odvExampleTime), std::string::npos);
  const std::string left = "drop/.out.nc." + std::to_string(child) + ".tmp";
  EXPECT_TRUE(fs::is_directory(dir.File(left)));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16968, left + " : " + std::strerror(EACCES))}));
}
} // namespace
