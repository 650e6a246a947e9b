#ifndef HvStcLogFile_h
#define HvStcLogFile_h

#include <string>

// The append-only log file, opened once and kept open for the run. It is opened without following
// a symbolic link and must be a regular file with a single link: a log path that another user
// replaced by a link (symbolic or hard) to one of the account's files is refused, never written
// through. Each message goes out in one write on a descriptor opened for appending, so the blocks
// of runs that share the log never interleave.
class HvStcLogFile
{
public:
  // Opens the file (created when missing); a failure is reported and leaves IsBad() at 1.
  explicit HvStcLogFile(const std::string& path);
  virtual ~HvStcLogFile();
  virtual int IsBad() const { return bad; }
  // Opens the file again after Close, with the same checks.
  virtual void Open();
  virtual void Close();

  // Appends the text in one write and waits until it is on the disk; opens the file first when it
  // is not open (a constructor that failed, a Close).
  void AddMessage(const std::string& text);
  const std::string& GetFileName() const { return fileName; }

  HvStcLogFile(const HvStcLogFile&) = delete;
  HvStcLogFile& operator=(const HvStcLogFile&) = delete;

private:
  // Opens fileName for appending with the checks above; sends k_cannotOpenLog, k_logSymbolicLink,
  // k_logNotRegular or k_logMoreThanOneLink and throws.
  void OpenChecked();

  int bad;
  std::string fileName;
  int descriptor; // -1 while the file is not open
};

#endif
