#ifndef HvStcFile_h
#define HvStcFile_h

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "HvPltTime.h"

// Commands whose effect the file operations give; they name each operation in its failure
// message. No operation runs them through a shell.
inline constexpr char HvStc_k_systemCp[] = "/bin/cp";
inline constexpr char HvStc_k_systemUserChmod[] = "/bin/chmod u+w";
inline constexpr char HvStc_k_systemRcp[] = "/bin/rcp";
inline constexpr char HvStc_k_systemMv[] = "/bin/mv -f";
inline constexpr char HvStc_k_systemRm[] = "/bin/rm -f";
inline constexpr char HvStc_k_systemGroupChmod[] = "/bin/chmod g+w";
inline constexpr char HvStc_k_temporaryDirectory[] = "/tmp/";
inline constexpr char HvStc_k_slash[] = "/";
// The most a file read whole into a text may hold (64 MiB): parameter and configuration files
// are a few kilobytes, and an endless input such as a device must not take all memory.
inline constexpr std::size_t HvStc_k_maxWholeFileSize = std::size_t(64) << 20;

// The status of one existing file, read once at construction, and static whole-file
// operations: read, write, copy, move, rename, remove, make writable.
class HvStcFile
{
public:
  // Never throws: a failure is reported and leaves IsBad() at 1.
  explicit HvStcFile(const std::string& path);
  virtual ~HvStcFile() = default;

  virtual int IsBad() const { return bad; }
  // The part of the path after its last "/" (the whole path when it holds none).
  virtual void FileName(std::string& out) const;
  virtual std::string FileName() const;
  // Type of the file. stat follows symbolic links, so a link has the type of the file it
  // points to and IsLink is 0.
  virtual int IsReg() const;
  virtual int IsDir() const;
  virtual int IsLink() const;
  virtual int IsSock() const;
  virtual int Link() const;
  virtual std::int64_t Size() const;

  // Whole records of recordSize bytes after a header of headerSize bytes, truncated toward
  // zero; -1 when that is negative or the record size is 0.
  std::int64_t Record(int headerSize, int recordSize) const;
  // The recorded time of last modification as the system's fixed-width date line.
  std::string LastModified() const;
  // The recorded time of last access.
  HvPltTime LastAccessed() const;

  // Replaces text with the whole content of the file; on failure text is unchanged. A file of
  // more than HvStc_k_maxWholeFileSize bytes is an error.
  static void FileToString(const std::string& path, std::string& text);
  // The same for a file that must be a regular file: never read through a symbolic link, and a
  // folder, device, fifo or socket is refused (216) without waiting on it.
  static void RegularFileToString(const std::string& path, std::string& text);
  // Creates or truncates the file and writes text; a failed write or close is an error.
  static void StringToFile(const std::string& path, const std::string& text);
  // Copies one file (into the directory when target is one), then makes the copy writable
  // by its owner.
  static void Copy(const std::string& source, const std::string& target);
  static void RemoteCopy(const std::string& source, const std::string& target);
  // Moves a file: renamed in place when possible, else copied, checked and then removed.
  static void Move(const std::string& source, const std::string& target);
  static void Rename(const std::string& source, const std::string& target);
  // Removes one file; a missing file is no error.
  static void Remove(const std::string& path);
  static void MakeWritable(const std::string& path);
  // "/tmp/" + the current time as "%Y%m%d%H%M%S" + ".hv"; nothing is created.
  static std::string GetTemporaryFileName();

private:
  std::string name;
  int bad;
  struct stat status;
};

#endif
