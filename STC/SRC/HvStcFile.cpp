#include "HvStcFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "HvStcDirectory.h"
#include "HvStcErrorMsg.h"
#include "HvStcSignal.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

extern char** environ;

namespace
{
const HvStcUnit k_unit("HvStcFile", "1.7");
constexpr int k_system = HvStc_k_systemFoundation;

namespace fs = std::filesystem;

// The command that an operation stands for, as its failure message shows it.
std::string Command(const char* program, const std::string& first, const std::string& second = std::string())
{
  std::string text(program);
  text += ' ';
  text += first;
  if (!second.empty())
  {
    text += ' ';
    text += second;
  }
  return text;
}

// Reports a failed file operation by the command it stands for; the error service adds the
// system error number.
[[noreturn]] void FailCommand(int line, const std::string& command, const std::error_code& error)
{
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    errno = error.value();
  k_unit.Fail(k_system, line, HvStcErrorMsg::k_fileOperationFailed, command);
}

// Where a copy or a move puts the file: into target when target is a directory, as the
// commands do, else target itself.
fs::path Destination(const std::string& source, const std::string& target)
{
  std::error_code ignored;
  if (fs::is_directory(target, ignored))
    return fs::path(target) / HvStcDirectory::GetName(source);
  return fs::path(target);
}

void AddPermissions(const fs::path& path, fs::perms permissions, const std::string& command)
{
  std::error_code error;
  fs::permissions(path, permissions, fs::perm_options::add, error);
  if (error)
    FailCommand(__LINE__, command, error);
}

// Copies one file and checks that the copy has the source's size before anyone relies on
// it (a move removes its source only after this).
void CopyChecked(const std::string& source, const fs::path& destination, const std::string& command)
{
  std::error_code error;
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
  if (error)
    FailCommand(__LINE__, command, error);
  const std::uintmax_t expected = fs::file_size(source, error);
  if (error)
    FailCommand(__LINE__, command, error);
  const std::uintmax_t copied = fs::file_size(destination, error);
  if (error)
    FailCommand(__LINE__, command, error);
  if (copied != expected)
    FailCommand(__LINE__, command, std::make_error_code(std::errc::io_error));
}

void RemoveFile(const std::string& path, const std::string& command)
{
  // Like "rm -f": a file that is not there is already removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    FailCommand(__LINE__, command, std::error_code(errno, std::generic_category()));
  errno = 0;
}

// rename(2), or false with the reason.
bool RenameInPlace(const std::string& source, const fs::path& destination, std::error_code& error)
{
  fs::rename(source, destination, error);
  return !error;
}
} // namespace

HvStcFile::HvStcFile(const std::string& path) : name(path), bad(1), status{}
{
  k_unit.Catch(k_system, __LINE__, HvStcErrorMsg::k_readStatusFailed, [&] {
    if (name.empty())
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_emptyFileName);
    if (stat(name.c_str(), &status) != 0)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotStat, name);
    bad = 0;
  });
}

void HvStcFile::FileName(std::string& out) const { out = HvStcDirectory::GetName(name); }

std::string HvStcFile::FileName() const { return HvStcDirectory::GetName(name); }

int HvStcFile::IsReg() const { return S_ISREG(status.st_mode) ? 1 : 0; }

int HvStcFile::IsDir() const { return S_ISDIR(status.st_mode) ? 1 : 0; }

int HvStcFile::IsLink() const { return S_ISLNK(status.st_mode) ? 1 : 0; }

int HvStcFile::IsSock() const { return S_ISSOCK(status.st_mode) ? 1 : 0; }

int HvStcFile::Link() const { return static_cast<int>(status.st_nlink); }

std::int64_t HvStcFile::Size() const { return static_cast<std::int64_t>(status.st_size); }

std::int64_t HvStcFile::Record(int headerSize, int recordSize) const
{
  // No record can have no size.
  if (recordSize == 0)
    return -1;
  const std::int64_t records = (Size() - headerSize) / recordSize;
  return records < 0 ? -1 : records;
}

std::string HvStcFile::LastModified() const
{
  char line[64] = "";
  const std::time_t modified = status.st_mtime;
  if (ctime_r(&modified, line) == nullptr)
    return std::string();
  return line;
}

HvPltTime HvStcFile::LastAccessed() const { return HvPltTime::FromUnix(static_cast<std::int64_t>(status.st_atime)); }

namespace
{
// Reads the open stream whole into text (unchanged on failure); path names it in the messages.
void ReadWhole(std::FILE* file, const std::string& path, std::string& text)
{
  // Read as an input of the run: an end signal releases a read of a pipe or terminal that waits;
  // one that came before it was watched ends the read before it begins.
  const HvStcSignal::Input input(fileno(file));
  HvStcSignal::CheckPending();
  // A regular file says its size at once; a device or a pipe only by being read.
  struct stat status;
  bool tooLarge =
      fstat(fileno(file), &status) == 0 && static_cast<std::uintmax_t>(status.st_size) > HvStc_k_maxWholeFileSize;
  std::string content;
  char buffer[65536];
  std::size_t got;
  while (!tooLarge && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
  {
    tooLarge = got > HvStc_k_maxWholeFileSize - content.size();
    if (!tooLarge)
      content.append(buffer, got);
  }
  // A read that an end signal ended (a pipe, a terminal) stops as at the end of the file: what
  // it gave is no content, the signal is the failure.
  HvStcSignal::CheckPending();
  // A read that stops on an error (a directory, a device failure) is no content.
  const bool failed = std::ferror(file) != 0;
  if (tooLarge)
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_fileTooLarge, path);
  if (failed)
    k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotAccessFile, path);
  text.swap(content);
}

using Stream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
} // namespace

void HvStcFile::FileToString(const std::string& path, std::string& text)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readFileFailed, [&] {
    // The path needs no watch of its own: an end signal ends an open that waits (a fifo that no
    // writer opens) by itself, and one that comes once the open returned is seen by ReadWhole,
    // which watches the descriptor before it looks for a pending signal and reads.
    // Closed on every way out, also when memory runs out while the content grows.
    const Stream stream(std::fopen(path.c_str(), "r"), &std::fclose);
    if (stream == nullptr)
    {
      // An open that an end signal ended (a fifo that no writer opens) fails by that signal.
      HvStcSignal::CheckPending();
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotAccessFile, path);
    }
    ReadWhole(stream.get(), path, text);
  });
}

void HvStcFile::RegularFileToString(const std::string& path, std::string& text)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_readFileFailed, [&] {
    // Looked at first, so that no device or fifo is ever opened; the open descriptor is looked at
    // again, so that what is read is what was checked whatever replaced the path between.
    struct stat status = {};
    if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) // no-mutate: refused once open too
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_fileNotRegular, path);
    errno = 0;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
      k_unit.Fail(k_system, __LINE__,
                  errno == ELOOP ? HvStcErrorMsg::k_fileNotRegular : HvStcErrorMsg::k_cannotAccessFile, path);
    Stream stream(fdopen(descriptor, "r"), &std::fclose);
    if (stream == nullptr)
    {
      close(descriptor); // no-mutate: fdopen of a descriptor just opened fails only without memory
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotAccessFile, path);
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_fileNotRegular, path);
    ReadWhole(stream.get(), path, text);
  });
}

void HvStcFile::StringToFile(const std::string& path, const std::string& text)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_writeFileFailed, [&] {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotAccessFile, path);
    std::fwrite(text.data(), 1, text.size(), file);
    // A full disk shows at the latest when the buffer is written out on close.
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0)
      failed = true;
    if (failed)
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_cannotAccessFile, path);
  });
}

void HvStcFile::Copy(const std::string& source, const std::string& target)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_copyFileFailed, [&] {
    const fs::path destination = Destination(source, target);
    CopyChecked(source, destination, Command(HvStc_k_systemCp, source, target));
    AddPermissions(destination, fs::perms::owner_write, Command(HvStc_k_systemUserChmod, destination.string()));
  });
}

void HvStcFile::RemoteCopy(const std::string& source, const std::string& target)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_remoteCopyFailed, [&] {
    const std::string command = Command(HvStc_k_systemRcp, source, target);
    // The paths go to the program as arguments of their own, never through a shell.
    std::string program(HvStc_k_systemRcp);
    std::string first(source);
    std::string second(target);
    char* arguments[] = {&program[0], &first[0], &second[0], nullptr};
    pid_t child = 0; // no-mutate: set by the spawn before any use
    const int spawned = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (spawned != 0)
      FailCommand(__LINE__, command, std::error_code(spawned, std::generic_category()));
    int status = 0; // no-mutate: set by the wait before any use
    pid_t waited;
    do
      waited = waitpid(child, &status, 0);
    while (waited == -1 && errno == EINTR);
    if (waited == -1)
      // no-mutate below: needs the program installed
      FailCommand(__LINE__, command, std::error_code(errno, std::generic_category())); // no-mutate: see above
    // The copy failed unless the program ended normally with status 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
      errno = 0;
      k_unit.Fail(k_system, __LINE__, HvStcErrorMsg::k_fileOperationFailed, command);
    }
  });
}

void HvStcFile::Move(const std::string& source, const std::string& target)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_moveFileFailed, [&] {
    const fs::path destination = Destination(source, target);
    std::error_code error;
    if (RenameInPlace(source, destination, error))
    {
      AddPermissions(destination, fs::perms::owner_write, Command(HvStc_k_systemUserChmod, destination.string()));
      return;
    }
    // Not possible in place (another file system, for one): a checked copy, and only then
    // the removal of the source; a failed copy removes nothing.
    Copy(source, target);
    Remove(source);
  });
}

void HvStcFile::Rename(const std::string& source, const std::string& target)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_renameFileFailed, [&] {
    const std::string command = Command(HvStc_k_systemMv, source, target);
    const fs::path destination = Destination(source, target);
    std::error_code error;
    if (!RenameInPlace(source, destination, error))
    {
      // Across file systems a rename is a checked copy followed by the removal.
      if (error != std::errc::cross_device_link)
        FailCommand(__LINE__, command, error);
      CopyChecked(source, destination, command);
      RemoveFile(source, command);
    }
    AddPermissions(destination, fs::perms::owner_write, Command(HvStc_k_systemUserChmod, destination.string()));
  });
}

void HvStcFile::Remove(const std::string& path)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_removeFileFailed,
               [&] { RemoveFile(path, Command(HvStc_k_systemRm, path)); });
}

void HvStcFile::MakeWritable(const std::string& path)
{
  k_unit.Guard(k_system, __LINE__, HvStcErrorMsg::k_makeWritableFailed, [&] {
    AddPermissions(path, fs::perms::owner_write, Command(HvStc_k_systemUserChmod, path));
    AddPermissions(path, fs::perms::group_write, Command(HvStc_k_systemGroupChmod, path));
  });
}

std::string HvStcFile::GetTemporaryFileName()
{
  return HvStc_k_temporaryDirectory + HvStcTools_ToString(HvPltTime::Now(), "%Y%m%d%H%M%S") + ".hv";
}
