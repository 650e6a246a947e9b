/*
 * Tests two things: how HvStcDirectory splits paths, matches patterns and scans folders, and how
 * HvStcFile reads a file's status, reads and writes whole files, and copies, moves, renames,
 * removes or makes files writable. The fixture resets the shared services before and after each
 * test, so messages and state from one test never reach the next. Each fixture test gets a fresh
 * temporary folder. Failures are checked through the numbers of the messages sent on standard
 * error, and through files that must be left unchanged.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HvStcDirectory.h"
#include "HvStcFile.h"
#include "HvTestMessages.h"
#include "HvTestSupport.h"

namespace
{
using Numbers = std::vector<int>;
namespace fs = std::filesystem;

class HvStcFileTest : public testing::Test
{
protected:
  // Resetting on both sides means a test that fails midway still leaves clean services for the
  // next test.
  void SetUp() override { HvTest::ResetServices(); }
  void TearDown() override { HvTest::ResetServices(); }

  // The messages that body sent, whether it threw or not.
  static Numbers Sent(const std::function<void()>& body, std::vector<std::string>* texts = nullptr)
  {
    // Capture collects what the body wrote on standard error, and MessageNumbers pulls the message
    // numbers out of it in order. When texts is given, it also receives each message's text.
    return HvTest::MessageNumbers(HvTest::Capture(body).err, texts);
  }

  // gtest builds a new fixture for every test, so each test starts with its own empty folder.
  HvTest::TempDir dir;
};

// Only one separator is dropped before the name, so "a//b" gives the folder "a/". A path with no
// separator gives ".", and the empty path gives "." with an empty name.
TEST(HvStcDirectoryTest, PathAndNameParts)
{
  struct Case
  {
    std::string path, directory, name;
  };
  const Case cases[] = {
      {"a/b/c.txt", "a/b", "c.txt"}, {"c.txt", ".", "c.txt"}, {"/c.txt", "", "c.txt"}, // the root is not kept as "/"
      {"a/b/", "a/b", ""},           {"", ".", ""},           {"/", "", ""},           {"a//b", "a/", "b"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(HvStcDirectory::GetPath(c.path), c.directory) << c.path;
    EXPECT_EQ(HvStcDirectory::GetName(c.path), c.name) << c.path;
  }
}

// Match returns 1 only when the pattern covers the whole text, so "b" against "abc" is 0. An
// invalid pattern such as "(" returns -1 and sends no message. A caseSensitive of 0 lets "abc"
// match "ABC".
TEST_F(HvStcFileTest, RegularExpressionMatchesTheWholeTextAndABadPatternSendsNothing)
{
  struct Case
  {
    std::string text, pattern;
    int caseSensitive, expected;
  };
  const Case cases[] = {
      {"abc", "b", 1, 0},   {"abc", "a.c", 1, 1}, {"ABC", "abc", 0, 1},
      {"ABC", "abc", 1, 0}, {"abc", "(", 1, -1},  {"", "x*", 1, 1},
  };
  const Numbers sent = Sent([&] {
    for (const Case& c : cases)
      EXPECT_EQ(HvStcDirectory::Match(c.text, c.pattern, c.caseSensitive), c.expected) << c.pattern;
  });
  EXPECT_TRUE(sent.empty());
}

TEST_F(HvStcFileTest, ScanMatchesFileNamePatternsAndSkipsHiddenNames)
{
  // The names cover an uppercase twin, a hidden name, a longer extension, a backslash and a pipe.
  // "x?.dat" finding only "x1.dat" shows that the ? stands for exactly one character and that case
  // counts.
  const std::string names[] = {"x1.dat", "x12.dat", "X1.dat", ".x1.dat", "x1.data", "aXb", "a.b", "b\\s", "p|q"};
  for (const std::string& name : names)
    HvTest::WriteFile(dir.File(name), "");
  const std::string d = dir.Path() + "/";
  struct Case
  {
    std::string pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {d + "x?.dat", {"x1.dat"}},
      {d + "a.b", {"a.b"}}, // the dot is no wildcard
      {d + "*.dat", {"X1.dat", "x1.dat", "x12.dat"}},
      {d + "*", {"X1.dat", "a.b", "aXb", "p|q", "x1.dat", "x1.data", "x12.dat"}}, // no backslash, no hidden name
      {d + ".x1.dat", {}},
      {d + "[ax]*", {}}, // brackets are literal characters
      {dir.File("missing") + "/*", {}},
  };
  for (const Case& c : cases)
  {
    std::string kept = "kept";
    // Scan appends newly allocated strings after the existing entries. The test owns them and
    // deletes each one below.
    std::vector<std::string*> paths{&kept}; // the list is not emptied first
    const Numbers sent = Sent([&] { HvStcDirectory::Scan(c.pattern, paths); });
    EXPECT_TRUE(sent.empty());
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], &kept);
    std::vector<std::string> found;
    for (std::size_t i = 1; i < paths.size(); ++i)
    {
      // Each result keeps the folder part of the pattern, so splitting it gives back the temporary
      // folder.
      EXPECT_EQ(HvStcDirectory::GetPath(*paths[i]), dir.Path()) << *paths[i];
      found.push_back(HvStcDirectory::GetName(*paths[i]));
      delete paths[i];
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected) << c.pattern;
  }
}

// A bare pattern is searched in the current folder, and its results are prefixed with "./".
TEST_F(HvStcFileTest, ScanOfAPatternWithoutDirectoryLooksInTheCurrentDirectory)
{
  HvTest::WriteFile(dir.File("only.one"), "");
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  std::vector<std::string*> paths;
  HvStcDirectory::Scan("*.one", paths);
  // The working folder is restored before any ASSERT can return early, so a failure does not move
  // the later tests.
  fs::current_path(before);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(*paths[0], "./only.one");
  delete paths[0];
  EXPECT_EQ(HvStcDirectory::Exists(dir.Path()), 1);
  EXPECT_EQ(HvStcDirectory::Exists(dir.File("only.one")), 1);
  EXPECT_EQ(HvStcDirectory::Exists(dir.File("none")), 0);
}

// The values come from one stat call in the constructor. Later changes to the file do not show.
TEST_F(HvStcFileTest, StatusOfAFileIsReadOnceAtConstruction)
{
  HvTest::WriteFile(dir.File("f125"), std::string(125, 'x'));
  HvTest::WriteFile(dir.File("f50"), std::string(50, 'x'));
  ASSERT_EQ(symlink(dir.File("f125").c_str(), dir.File("link").c_str()), 0);

  const HvStcFile file(dir.File("f125"));
  ASSERT_EQ(file.IsBad(), 0);
  EXPECT_EQ(file.IsReg(), 1);
  EXPECT_EQ(file.IsDir(), 0);
  EXPECT_EQ(file.Size(), 125);
  EXPECT_EQ(file.Link(), 1);
  // With 125 bytes Record(100, 10) is 2. With 50 bytes, fewer than the first argument, it is -1.
  EXPECT_EQ(file.Record(100, 10), 2);
  EXPECT_EQ(file.Record(0, 0), -1); // no division by a zero record size
  EXPECT_EQ(file.FileName(), "f125");
  std::string name;
  file.FileName(name);
  EXPECT_EQ(name, "f125");
  EXPECT_TRUE(file.LastAccessed().IsValid());
  EXPECT_EQ(file.LastModified().back(), '\n');
  // The file is emptied after construction, yet Size still reports the 125 bytes seen at
  // construction.
  HvTest::WriteFile(dir.File("f125"), "");
  EXPECT_EQ(file.Size(), 125); // never refreshed

  EXPECT_EQ(HvStcFile(dir.File("f50")).Record(100, 10), -1);
  const HvStcFile link(dir.File("link"));
  EXPECT_EQ(link.IsReg(), 1); // stat follows the link
  EXPECT_EQ(link.IsLink(), 0);
  // A trailing separator leaves an empty name, but the path still states as a folder.
  const HvStcFile directory(dir.Path() + "/");
  EXPECT_EQ(directory.IsDir(), 1);
  EXPECT_EQ(directory.FileName(), "");

  // Each kind of file answers 1 for itself only: regular, folder, link, socket.
  const std::string socketPath = dir.File("sock");
  // The descriptor must stay open while the socket file is stated. It is closed only after the
  // loop.
  const int listening = HvTest::BoundSocket(socketPath);
  ASSERT_GE(listening, 0);
  const struct
  {
    std::string path;
    Numbers kinds;
  } cases[] = {
      {dir.File("f125"), {1, 0, 0, 0}},
      {dir.File("link"), {1, 0, 0, 0}},
      {dir.Path(), {0, 1, 0, 0}},
      {socketPath, {0, 0, 0, 1}},
  };
  for (const auto& c : cases)
  {
    const HvStcFile kind(c.path);
    EXPECT_EQ((Numbers{kind.IsReg(), kind.IsDir(), kind.IsLink(), kind.IsSock()}), c.kinds) << c.path;
  }
  close(listening);
}

TEST_F(HvStcFileTest, FileThatCannotBeStatedIsBad)
{
  std::vector<std::string> texts;
  // A missing file sends 202 then 203, and the first text ends with the path. An empty path sends
  // 201 instead of 202.
  const Numbers missing = Sent([&] { EXPECT_EQ(HvStcFile(dir.File("none")).IsBad(), 1); }, &texts);
  EXPECT_EQ(missing, (Numbers{202, 203}));
  ASSERT_FALSE(texts.empty());
  EXPECT_TRUE(HvTest::EndsWith(texts[0], dir.File("none")));
  const Numbers empty = Sent([&] { EXPECT_EQ(HvStcFile("").IsBad(), 1); });
  EXPECT_EQ(empty, (Numbers{201, 203}));
}

TEST_F(HvStcFileTest, WholeFileReadAndWrite)
{
  // The explicit length of 34 keeps the embedded NUL, which the text constructor would otherwise
  // stop at.
  const std::string content("line 1\n\0binary\r\nno final line feed", 34);
  HvStcFile::StringToFile(dir.File("w"), content);
  std::string text = "old";
  // The target's old contents are replaced, not appended to.
  HvStcFile::FileToString(dir.File("w"), text);
  EXPECT_EQ(text, content);
  HvStcFile::StringToFile(dir.File("w"), "");
  HvStcFile::FileToString(dir.File("w"), text);
  EXPECT_EQ(text, "");

  // Missing, and a directory: opened but not readable.
  for (const std::string& path : {dir.File("none"), dir.Path()})
  {
    // On failure the target must keep its old value; this checks that nothing partial was
    // assigned.
    text = "kept";
    std::vector<std::string> texts;
    // Both a missing path and a folder fail with 205 then 206.
    EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::FileToString(path, text); }, &texts), (Numbers{205, 206}));
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), path));
    EXPECT_EQ(text, "kept");
  }
}

// A file named by a text from outside: read only when it is a regular file, never through a link,
// and never waited on.
TEST_F(HvStcFileTest, ARegularFileReadWholeIsReadOnlyWhenItIsOne)
{
  HvTest::WriteFile(dir.File("plain"), "content\n");
  std::string text;
  HvStcFile::RegularFileToString(dir.File("plain"), text);
  EXPECT_EQ(text, "content\n");

  fs::create_symlink(dir.File("plain"), dir.File("link"));
  fs::create_symlink(dir.File("none"), dir.File("dangling"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const struct
  {
    std::string path;
    Numbers numbers;
  } cases[] = {
      {dir.File("link"), {216, 206}}, {dir.File("dangling"), {216, 206}}, {dir.File("fifo"), {216, 206}},
      {dir.Path(), {216, 206}},       {"/dev/zero", {216, 206}},          {dir.File("none"), {205, 206}},
  };
  for (const auto& c : cases)
  {
    text = "kept";
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::RegularFileToString(c.path, text); }, &texts), c.numbers)
        << c.path;
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + c.path)) << texts.at(0);
    EXPECT_EQ(text, "kept");
  }
}

TEST_F(HvStcFileTest, AFileReadWholeHoldsAtMostTheBound)
{
  // Files of the bound's size and one byte more, made sparse so they cost no disk.
  const auto sized = [&](const std::string& name, std::size_t size) {
    HvTest::WriteFile(dir.File(name), "");
    // truncate grows the empty file to the size without writing data.
    EXPECT_EQ(truncate(dir.File(name).c_str(), static_cast<off_t>(size)), 0);
    return dir.File(name);
  };
  std::string text;
  // A file of exactly the bound is read whole. One byte more is refused.
  HvStcFile::FileToString(sized("full", HvStc_k_maxWholeFileSize), text);
  EXPECT_EQ(text.size(), HvStc_k_maxWholeFileSize);

  // A regular file that says its size, and a device that never ends.
  for (const std::string& path : {sized("over", HvStc_k_maxWholeFileSize + 1), std::string("/dev/zero")})
  {
    text = "kept";
    std::vector<std::string> texts;
    // A file over the bound and /dev/zero, which has no end, both fail with 215 then 206 and leave
    // the target as it was.
    EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::FileToString(path, text); }, &texts), (Numbers{215, 206}));
    EXPECT_TRUE(HvTest::EndsWith(texts.at(0), " : " + path)) << texts.at(0);
    EXPECT_EQ(text, "kept");
  }
}

TEST_F(HvStcFileTest, WriteFailuresAreReportedNeverSilent)
{
  // A folder that does not exist fails at the open with 205 and then 207.
  EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::StringToFile(dir.File("no/such"), "x"); }), (Numbers{205, 207}));
  // A full device accepts the open and fails when the data is written out.
  if (access("/dev/full", W_OK) == 0)
  {
    EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::StringToFile("/dev/full", "x"); }), (Numbers{205, 207}));
  }
}

TEST_F(HvStcFileTest, PathsWithShellCharactersAreOnlyPaths)
{
  // If any of these names reached a shell, the quotes, semicolons and substitutions would create
  // "pwned" or "touch" in the current folder.
  const std::string names[] = {"with blank", "quote\"'s", "semi;touch pwned", "$(touch pwned)", "-f", "`touch pwned`"};
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path()); // a shell would have created "pwned" here
  for (const std::string& name : names)
  {
    const std::string source = dir.File(name);
    HvTest::WriteFile(source, name);
    const Numbers sent = Sent([&] {
      HvStcFile::Copy(source, source + ".copy");
      HvStcFile::Move(source + ".copy", source + ".moved");
      HvStcFile::Rename(source + ".moved", source + ".renamed");
      HvStcFile::MakeWritable(source + ".renamed");
      HvStcFile::Remove(source + ".renamed");
    });
    EXPECT_TRUE(sent.empty()) << name;
    // The chain of operations must end with the source unchanged and none of the intermediate
    // names left behind.
    EXPECT_EQ(HvTest::ReadFile(source), name);
    EXPECT_FALSE(fs::exists(source + ".copy")) << name;
    EXPECT_FALSE(fs::exists(source + ".moved")) << name;
    EXPECT_FALSE(fs::exists(source + ".renamed")) << name;
  }
  fs::current_path(before);
  EXPECT_FALSE(fs::exists(dir.File("pwned")));
  EXPECT_FALSE(fs::exists(dir.File("touch")));
}

TEST_F(HvStcFileTest, CopyIntoADirectoryAndMakesTheCopyWritable)
{
  HvTest::WriteFile(dir.File("ro"), "data");
  fs::permissions(dir.File("ro"), fs::perms::owner_read);
  fs::create_directory(dir.File("sub"));
  // Copying to a folder puts the file there under its own name. The copy is writable even though
  // the source is read-only.
  HvStcFile::Copy(dir.File("ro"), dir.File("sub"));
  EXPECT_EQ(HvTest::ReadFile(dir.File("sub/ro")), "data");
  EXPECT_NE(fs::status(dir.File("sub/ro")).permissions() & fs::perms::owner_write, fs::perms::none);

  // MakeWritable must add write access for both owner and group.
  HvStcFile::MakeWritable(dir.File("ro"));
  const fs::perms mode = fs::status(dir.File("ro")).permissions();
  EXPECT_NE(mode & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(mode & fs::perms::group_write, fs::perms::none);

  HvStcFile::Move(dir.File("ro"), dir.File("sub/ro")); // replaces the copy
  EXPECT_FALSE(fs::exists(dir.File("ro")));
  EXPECT_EQ(HvTest::ReadFile(dir.File("sub/ro")), "data");
}

TEST_F(HvStcFileTest, FailedOperationsAreReportedAndRemoveNothing)
{
  HvTest::WriteFile(dir.File("keep"), "precious");
  fs::create_directory(dir.File("sub"));
  const std::string none = dir.File("none");
  const std::string elsewhere = dir.File("no/dir/target");
  struct Case
  {
    const char* what;
    std::function<void()> body;
    Numbers expected;
    std::string command; // the complement of 208
  };
  // The first message of each case contains the command line of the failing step. A failed Move
  // adds 211 after the copy messages, and Rename, Remove and MakeWritable end with 212, 213 and
  // 214.
  const Case cases[] = {
      {"copy missing",
       [&] { HvStcFile::Copy(none, dir.File("t")); },
       {208, 209},
       "/bin/cp " + none + " " + dir.File("t")},
      {"move missing", [&] { HvStcFile::Move(none, dir.File("t")); }, {208, 209, 211}, "/bin/cp "},
      {"move where no copy can go", [&] { HvStcFile::Move(dir.File("keep"), elsewhere); }, {208, 209, 211}, "/bin/cp "},
      {"rename missing", [&] { HvStcFile::Rename(none, dir.File("t")); }, {208, 212}, "/bin/mv -f " + none},
      {"remove a directory", [&] { HvStcFile::Remove(dir.File("sub")); }, {208, 213}, "/bin/rm -f " + dir.File("sub")},
      {"writable missing", [&] { HvStcFile::MakeWritable(none); }, {208, 214}, "/bin/chmod u+w " + none},
  };
  for (const Case& c : cases)
  {
    std::vector<std::string> texts;
    EXPECT_EQ(HvTest::FailureMessages(c.body, &texts), c.expected) << c.what;
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find(c.command), std::string::npos) << c.what << ": " << texts[0];
    // A failed operation must not touch an unrelated file or create the target.
    EXPECT_EQ(HvTest::ReadFile(dir.File("keep")), "precious") << c.what;
    EXPECT_FALSE(fs::exists(dir.File("t"))) << c.what;
  }
  EXPECT_TRUE(fs::is_directory(dir.File("sub")));

  // A file moved onto itself stays (a copy then a removal would lose it).
  EXPECT_TRUE(Sent([&] { HvStcFile::Move(dir.File("keep"), dir.File("keep")); }).empty());
  EXPECT_EQ(HvTest::ReadFile(dir.File("keep")), "precious");
  // Removing what is not there is no failure.
  EXPECT_TRUE(Sent([&] { HvStcFile::Remove(none); }).empty());
}

TEST_F(HvStcFileTest, MoveAcrossFileSystemsCopiesThenRemoves)
{
  struct stat here, other;
  // The test needs a writable /dev/shm on another device than the temporary folder. Otherwise it
  // is skipped.
  if (stat(dir.Path().c_str(), &here) != 0 || stat("/dev/shm", &other) != 0 || here.st_dev == other.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to move to";
  // The process id keeps concurrent runs from sharing the same target.
  const std::string target = "/dev/shm/hvtest-move-" + std::to_string(getpid());
  // Both Move and Rename must cross the device boundary, leaving no source behind.
  for (const bool rename : {false, true})
  {
    HvTest::WriteFile(dir.File("m"), "across");
    const Numbers sent = Sent([&] {
      if (rename)
        HvStcFile::Rename(dir.File("m"), target);
      else
        HvStcFile::Move(dir.File("m"), target);
    });
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(fs::exists(dir.File("m")));
    EXPECT_EQ(HvTest::ReadFile(target), "across");
    fs::remove(target);
  }
}

TEST_F(HvStcFileTest, RemoteCopyRunsNoShellAndReportsAFailedProgram)
{
  // The failure path can only be checked when the remote copy program is absent.
  if (access(HvStc_k_systemRcp, X_OK) == 0)
    GTEST_SKIP() << "a remote copy program is installed";
  HvTest::WriteFile(dir.File("r"), "x");
  std::vector<std::string> texts;
  EXPECT_EQ(HvTest::FailureMessages([&] { HvStcFile::RemoteCopy(dir.File("r"), "host:/x;y"); }, &texts),
            (Numbers{208, 210}));
  // The ";" in the destination stays part of one argument, unsplit, as the message's command line
  // shows.
  EXPECT_TRUE(HvTest::EndsWith(texts.at(0), "/bin/rcp " + dir.File("r") + " host:/x;y"));
}

TEST(HvStcFileNameTest, TemporaryFileNameIsTheCurrentSecond)
{
  const std::string name = HvStcFile::GetTemporaryFileName();
  // The expected 22 characters are "/tmp/", 14 digits and ".hv". The digit search stopping at 19
  // shows the 14 characters after "/tmp/" are all digits.
  ASSERT_EQ(name.size(), 5u + 14u + 3u) << name;
  EXPECT_EQ(name.substr(0, 5), "/tmp/");
  EXPECT_EQ(name.substr(19), ".hv");
  EXPECT_EQ(name.find_first_not_of("0123456789", 5), 19u);
}
} // namespace
