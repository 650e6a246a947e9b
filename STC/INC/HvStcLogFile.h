#ifndef HvStcLogFile_h
#define HvStcLogFile_h

#include <string>

// The append-only log file: opened, written and closed again for every message. Each message goes
// out in one write on a descriptor opened for appending, so the blocks of runs that share the log
// never interleave.
class HvStcLogFile
{
public:
  explicit HvStcLogFile(const std::string& path);
  virtual ~HvStcLogFile();
  virtual int IsBad() const { return bad; }
  virtual void Open();
  virtual void Close();

  void AddMessage(const std::string& text);
  const std::string& GetFileName() const { return fileName; }

  HvStcLogFile(const HvStcLogFile&) = delete;
  HvStcLogFile& operator=(const HvStcLogFile&) = delete;

private:
  int bad;
  std::string fileName;
  int descriptor; // open only inside AddMessage, -1 otherwise
};

#endif
