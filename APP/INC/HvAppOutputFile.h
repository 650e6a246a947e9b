#ifndef HvAppOutputFile_h
#define HvAppOutputFile_h

#include <string>
#include <utility>
#include <vector>

// The output path of a run, replaced safely. The new file is written under a temporary name in
// the folder of the file it replaces (".<name>.<process id>.tmp", or ".<name>.<process id>.<n>.tmp"
// when a file of that name is there already; created exclusively, so runs at once to one path never
// share one) and is renamed over the output only once it is complete: a run that fails or is
// stopped leaves the output path as it was, and runs at once to one path leave the complete file of
// the last one that finished.
//
// Until Commit the temporary file is removed on every road out that calls Discard (the
// destructor, a failure road) and by the NetCDF layer's end of the process after a library failure
// (through its exit hook, set by Create).
class HvAppOutputFile
{
public:
  // A file or folder of the run that the output must never replace, with the number of the
  // message that refuses it.
  struct Kept
  {
    std::string path;
    int message;
  };

  HvAppOutputFile() = default;
  // Removes the temporary file when it was not committed.
  ~HvAppOutputFile();

  // Checks the output path, then creates the temporary file. Refused before anything is created,
  // each with its numbered message: an existing path (links followed) that is not a regular file
  // or that the user may not write, a symbolic link that leads nowhere, the same file (device
  // and inode) as one of runFiles, and a file in one of runFolders. A symbolic link is written
  // through: its final target is the file that gets replaced.
  void Create(const std::string& path, const std::vector<Kept>& runFiles, const std::vector<Kept>& runFolders);
  // The name to write the new file under.
  const std::string& GetTemporaryName() const { return temporary; }
  // The written and closed temporary file goes to the disk.
  void Sync();
  // The temporary file is renamed over the output: from here on the new file is the output.
  void Commit();
  // The folder of the committed output goes to the disk, so that the replacement survives a power
  // cut. Its failure is told, never thrown: the new file is in place whatever it says.
  void SyncFolder();
  // Removes the temporary file, if any; a failed removal is reported, never thrown.
  void Discard();

  HvAppOutputFile(const HvAppOutputFile&) = delete;
  HvAppOutputFile& operator=(const HvAppOutputFile&) = delete;

private:
  // Creates the temporary file exclusively under the first free name; false (name: the last name
  // tried, errno: why) when none could be created.
  bool CreateTemporary(std::string& name);

  std::string target;    // the file that gets replaced (the final target of a link)
  std::string temporary; // empty while there is no temporary file
};

#endif
