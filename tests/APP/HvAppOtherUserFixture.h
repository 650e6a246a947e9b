// The fixture of the runs beside another user.
#ifndef HvAppOtherUserFixture_h
#define HvAppOtherUserFixture_h

#include "HvAppConverterFixture.h"

// The program run as another user, known by its id alone (no account to create on the machine or
// to remove after): as root only. The folder of the run, copies of the catalogues and of the program
// are open to it; the log and report folders are its own.
class HvAppOtherUserTest : public HvAppConverterTest
{
protected:
  void SetUp() override
  {
    if (geteuid() != 0)
      GTEST_SKIP() << "acting as another user needs root";
    HvAppConverterTest::SetUp();
    other = UnusedId();
    third = UnusedId(other + 1);
    fs::copy(HvTest::CatalogueDir(), dir.File("catalogues"));
    WriteConfiguration(dir.File("reports"), dir.File("log/converter.log"), dir.File("catalogues"));
    fs::create_directory(dir.File("bin"));
    program = dir.File("bin/ocean-timeseries-converter");
    fs::copy_file(k_program, program);
    // The other user may not reach the build folder (a clone in a private folder): the fault
    // library goes beside the program.
    faultLibrary = dir.File("bin/libHvTestReadFault.so");
    fs::copy_file(HV_TEST_READ_FAULT_LIBRARY, faultLibrary);
    fs::permissions(dir.Path(), fs::perms(0755));
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
      fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(program, fs::perms(0755));
    fs::permissions(faultLibrary, fs::perms(0755));
    for (const char* own : {"log", "reports"})
      ASSERT_EQ(chown(dir.File(own).c_str(), other, other), 0);
  }

  void TearDown() override
  {
    faultLibrary = HV_TEST_READ_FAULT_LIBRARY;
    HvAppConverterTest::TearDown();
  }

  // In a child process: acts as that user from here on (0: stays root); ends the child when it cannot.
  static void BecomeUser(uid_t user)
  {
    if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
      _exit(123);
  }

  // A conversion run as that user (0: root), with what inChild sets up before the program.
  Outcome ConvertAs(uid_t user, const std::vector<std::string>& args, const std::function<void()>& inChild = {})
  {
    return Convert(args, true, [user, inChild] {
      if (inChild)
        inChild();
      BecomeUser(user);
    });
  }

  // A conversion started as that user and held (stopped) at the fault library's moment ("sync",
  // "renamed", ...), for the test to act meanwhile; SIGCONT lets it go on, Wait ends it.
  pid_t StartHeldAt(uid_t user, const std::string& moment, const std::vector<std::string>& args, int& outFd, int& errFd)
  {
    const pid_t child = Start(args, outFd, errFd, true, [user, moment] {
      PreloadFaults({{"HV_TEST_SIGNAL", std::to_string(SIGSTOP)}, {"HV_TEST_SIGNAL_AT", moment}});
      BecomeUser(user);
    });
    siginfo_t info = {};
    EXPECT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT), 0);
    EXPECT_EQ(info.si_code, CLD_STOPPED);
    return child;
  }

  // A folder of the run's folder with that mode, owned by root.
  void Folder(const std::string& name, mode_t mode) const
  {
    fs::create_directory(dir.File(name));
    ASSERT_EQ(chmod(dir.File(name).c_str(), mode), 0);
  }

  uid_t other = 0;
  uid_t third = 0;
};

#endif
