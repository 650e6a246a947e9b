#ifndef HvAppOutputFile_h
#define HvAppOutputFile_h

#include <string>
#include <utility>
#include <vector>

// The output path of a run, replaced safely. The new file is written under a temporary name in
// the folder of the file it replaces (".<name>.<process id>.tmp", created exclusively, so runs at
// once to one path never share one) and is renamed over the output only once it is complete: a
// run that fails or is stopped leaves the output path as it was, and runs at once to one path
// leave the complete file of the last one that finished.
//
// Until Commit the temporary file is removed on every road out: the destructor (a failure or a
// signal thrown through the write), and the NetCDF layer's end of the process after a library
// failure (through its exit hook, set by Create).
class HvAppOutputFile
{
public:
  HvAppOutputFile() = default;
  // Removes the temporary file when it was not committed.
  ~HvAppOutputFile();

  // Checks the output path, then creates the temporary file. Refused before anything is created,
  // each with its numbered message: an existing path (links followed) that is not a regular file
  // or that the user may not write, a symbolic link that leads nowhere, and the same file (device
  // and inode) as one of the run's files, given with the message number of its refusal. A
  // symbolic link is written through: its final target is the file that gets replaced.
  void Create(const std::string& path, const std::vector<std::pair<std::string, int>>& runFiles);
  // The name to write the new file under.
  const std::string& GetTemporaryName() const { return temporary; }
  // The written and closed temporary file goes to the disk and is renamed over the output.
  void Commit();
  // Removes the temporary file, if any; a failed removal is reported, never thrown.
  void Discard();

  HvAppOutputFile(const HvAppOutputFile&) = delete;
  HvAppOutputFile& operator=(const HvAppOutputFile&) = delete;

private:
  std::string target;    // the file that gets replaced (the final target of a link)
  std::string temporary; // empty while there is no temporary file
};

#endif
