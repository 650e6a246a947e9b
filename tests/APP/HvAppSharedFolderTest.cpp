// The output path through folders that other accounts may write: links they plant on the way,
// folders swapped after the check, files put where the new file is written.

#include "HvAppOtherUserFixture.h"

namespace
{
using HvAppSharedFolderTest = HvAppOtherUserTest;

// Every folder of the output path obeys the rule of its last part: a link is followed only when the
// user or root owns it. Another member of a shared folder (group-writable, or sticky where the
// kernel's own protection of links is off) cannot point a folder of the path at the user's private
// files. Refused before the input is read (here an input that cannot be read).
TEST_F(HvAppSharedFolderTest, AnUpperFolderLinkOfAnotherUserIsRefused)
{
  Folder("shared", 0777);
  Folder("sticky", 01777);
  Folder("private", 0700);
  ASSERT_EQ(chown(dir.File("private").c_str(), other, other), 0);
  const struct
  {
    const char* what;
    std::string folder; // where the link `sub` to the private folder stands
    uid_t runner;
    uid_t linkOwner;
    bool refused;
  } cases[] = {
      {"a third user's link in a shared folder", "shared", other, third, true},
      {"a third user's link in a sticky folder", "sticky", other, third, true},
      {"another user's link, run by root", "shared", 0, other, true},
      {"the user's own link", "shared", other, other, false},
      {"root's link", "sticky", other, 0, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    const std::string data = dir.File("private/out.nc");
    HvTest::WriteFile(data, k_previousOutput);
    ASSERT_EQ(chown(data.c_str(), other, other), 0);
    const std::string link = dir.File(c.folder + "/sub");
    fs::remove(link);
    fs::create_symlink("../private", link);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::string output = c.folder + "/sub/out.nc";

    const auto outcome =
        ConvertAs(c.runner, {"odv-lion.par", c.refused ? "missing.txt" : "odv-lion.txt", "odv", output});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(TemporaryFiles(dir.File("private")), std::vector<std::string>());
    if (!c.refused)
    {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_NE(Run("ncdump -h " + data).find(k_odvExampleTime), std::string::npos);
      continue;
    }
    const std::string refused = c.folder + "/sub";
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16961, refused), Message(1, 16966), Message(1, 16911),
                                                       Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16961) + refused, "status=ko"}));
    EXPECT_EQ(HvTest::ReadFile(data), k_previousOutput);
  }
}

// The user's own folder on the output path is renamed and a link to a private folder put in its
// place after the check (here while the input is read): the run keeps to the folder it checked,
// never writes where the link leads, and fails because the output's folder is no longer at its path.
TEST_F(HvAppSharedFolderTest, AnUpperFolderSwappedForALinkAfterTheCheckCannotRedirectTheWrite)
{
  Folder("shared", 0777);
  Folder("private", 0700);
  Folder("shared/sub", 0755);
  for (const char* folder : {"private", "shared/sub"})
    ASSERT_EQ(chown(dir.File(folder).c_str(), other, other), 0);
  const std::string data = dir.File("private/out.nc");
  HvTest::WriteFile(data, k_previousOutput);
  ASSERT_EQ(chown(data.c_str(), other, other), 0);

  const auto outcome = ConvertAs(other, {"odv-lion.par", "odv-lion.txt", "odv", "shared/sub/out.nc"}, [&] {
    PreloadFaults({{"HV_TEST_MOVE_FROM", dir.File("shared/sub")},
                   {"HV_TEST_MOVE_TO", dir.File("shared/sub.old")},
                   {"HV_TEST_MOVE_AT", "opened"},
                   {"HV_TEST_MOVE_FILE", "/odv-lion.txt"},
                   {"HV_TEST_MOVE_LINK", "../private"}});
  });
  ASSERT_TRUE(fs::is_symlink(dir.File("shared/sub")));
  EXPECT_EQ(outcome.status, 255) << outcome.err;
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{Message(1, 16964, "shared/sub"), Message(1, 16967), Message(1, 16909)}));
  EXPECT_EQ(HvTest::ReadFile(data), k_previousOutput);
  for (const char* folder : {"private", "shared/sub.old"})
    EXPECT_EQ(TemporaryFiles(dir.File(folder)), std::vector<std::string>()) << folder;
  EXPECT_FALSE(fs::exists(dir.File("shared/sub.old/out.nc")));
}

// Another member renames a folder over the run's folder just after the run made it (still empty),
// or the user's own folder that others may open: the run writes nothing in it, leaves it where it is
// and says what to do about the shared folder.
TEST_F(HvAppSharedFolderTest, TheRunsFolderSwappedJustAfterItIsMadeIsNotWrittenIn)
{
  Folder("shared", 0777);
  const struct
  {
    const char* what;
    uid_t owner; // of the folder swapped in
    mode_t mode;
  } cases[] = {
      {"another member's folder", third, 0700},
      {"a folder of the user's that others may open", other, 0755},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    ClearRun();
    HvTest::WriteFile(dir.File("shared/out.nc"), k_previousOutput);
    ASSERT_EQ(chown(dir.File("shared/out.nc").c_str(), other, other), 0);
    const std::string theirs = dir.File("shared/theirs");
    fs::remove_all(theirs);
    Folder("shared/theirs", c.mode);
    ASSERT_EQ(chown(theirs.c_str(), c.owner, c.owner), 0);
    int outFd;
    int errFd;
    const pid_t child = Start({"odv-lion.par", "odv-lion.txt", "odv", "shared/out.nc"}, outFd, errFd, true, [&] {
      PreloadFaults({{"HV_TEST_SWAP_FILE", "/.out.nc." + std::to_string(getpid()) + ".tmp"},
                     {"HV_TEST_SWAP_WITH", theirs},
                     {"HV_TEST_SWAP_AT", "made"}});
      BecomeUser(other);
    });
    const auto outcome = Wait(child, outFd, errFd);
    const std::string own = "shared/.out.nc." + std::to_string(child) + ".tmp";

    EXPECT_EQ(outcome.status, 255) << outcome.err;
    EXPECT_EQ(HvTest::ReadFile(dir.File("shared/out.nc")), k_previousOutput);
    // The folder that took the run's name is not the run's to remove, nor to write in.
    struct stat status = {};
    ASSERT_EQ(stat(dir.File(own).c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, c.owner);
    EXPECT_TRUE(fs::is_empty(dir.File(own)));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Message(1, 16996, own), Message(1, 16920), Message(1, 16911),
                                                       Message(1, 16909)}));
    EXPECT_EQ(Report(outcome), (Elements{"error=" + Error(1, 16996) + own, "status=ko"}));
    fs::remove_all(dir.File(own));
  }
}

// In a group-writable folder that is not sticky, another member may rename any entry: once the new
// file is written and before it is renamed (the run held there), that member can neither put a file
// of theirs where the new file is, nor swap the run's folder for one of theirs, nor read the new
// file. The output is the run's own file.
TEST_F(HvAppSharedFolderTest, NoOtherUserCanPutAFileWhereTheNewFileIsWritten)
{
  Folder("shared", 0777);
  const std::string theirs = std::string("CDF\x01", 4) + " another member's file\n";
  int outFd;
  int errFd;
  const pid_t child =
      StartHeldAt(other, "sync", {"odv-lion.par", "odv-lion.txt", "odv", "shared/out.nc"}, outFd, errFd);
  const std::string own = dir.File("shared/.out.nc." + std::to_string(child) + ".tmp");
  ASSERT_TRUE(fs::is_directory(own));

  const auto member = HvTest::RunInChild([&] {
    BecomeUser(third);
    HvTest::WriteFile(dir.File("shared/theirs.nc"), theirs);
    fs::create_directory(dir.File("shared/theirs"));
    HvTest::WriteFile(dir.File("shared/theirs/out.nc"), theirs);
    // Into the run's folder: refused.
    if (rename(dir.File("shared/theirs.nc").c_str(), (own + "/out.nc").c_str()) == 0 || errno != EACCES)
      return 1;
    if (open((own + "/out.nc").c_str(), O_RDONLY) >= 0 || errno != EACCES)
      return 2;
    // The run's folder taken aside and one of theirs put at its name: the run keeps its own.
    if (rename(own.c_str(), dir.File("shared/aside").c_str()) != 0 ||
        rename(dir.File("shared/theirs").c_str(), own.c_str()) != 0)
      return 3;
    return 0;
  });
  kill(child, SIGCONT);
  const auto outcome = Wait(child, outFd, errFd);
  EXPECT_EQ(member.status, 0) << member.err;
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(Run("ncdump -h " + dir.File("shared/out.nc")).find(k_odvExampleTime), std::string::npos);
  struct stat status = {};
  ASSERT_EQ(stat(dir.File("shared/out.nc").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, other);
  // What the other member put stays theirs.
  EXPECT_EQ(HvTest::ReadFile(own + "/out.nc"), theirs);
}
} // namespace
