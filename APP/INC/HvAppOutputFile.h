#ifndef HvAppOutputFile_h
#define HvAppOutputFile_h

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The output path of a run, replaced safely. Check looks at the path before the conversion starts;
// the new file is then created by the writer itself under a temporary name in the folder of the
// file it replaces (".<name>.<process id>.tmp", or ".<name>.<process id>.<n>.tmp" when a file of
// that name is there already), exclusively, so runs at once to one path never share one and nothing
// that stands at the name is ever written through. It is renamed over the output only once it is
// complete and only when the temporary name still holds the very file that was written (device and
// inode): a run that fails or is stopped, or whose temporary file another user swapped meanwhile,
// leaves the output path as it was, and runs at once to one path leave the complete file of the
// last one that finished.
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
  // Creates a new file at the name given, failing when anything stands there already.
  using Creator = std::function<void(const std::string& name)>;

  HvAppOutputFile() = default;
  // Removes the temporary file when it was not committed.
  ~HvAppOutputFile();

  // Checks the output path. Refused before anything is created, each with its numbered message:
  // a symbolic link on the way that neither the user nor root owns, an existing path that is not
  // a regular file or that the user may not write, a symbolic link that leads nowhere, the same
  // file (device and inode) as one of runFiles, a file in one of runFolders, and a file that the
  // user could not replace (a folder the user may not write in, another user's file in a sticky
  // folder). A symbolic link is written through: its final target is the file that gets replaced.
  void Check(const std::string& path, const std::vector<Kept>& runFiles, const std::vector<Kept>& runFolders);
  // Has create make the new file under the first free temporary name, readable by the user alone
  // until it is complete.
  void Create(const Creator& create);
  // The name the new file is written under.
  const std::string& GetTemporaryName() const { return temporary; }
  // The written and closed temporary file takes the permissions of the file it replaces (the
  // user's default ones for a new path) and goes to the disk.
  void Sync();
  // The temporary file is renamed over the output: from here on the new file is the output.
  void Commit();
  // The folder of the committed output goes to the disk, so that the replacement survives a power
  // cut. Its failure is told, never thrown: the new file is in place whatever it says.
  void SyncFolder();
  // Removes the temporary file, if any, when it is still the file written; a failed removal is
  // reported, never thrown.
  void Discard();

  HvAppOutputFile(const HvAppOutputFile&) = delete;
  HvAppOutputFile& operator=(const HvAppOutputFile&) = delete;

private:
  // The temporary file opened without following a link, with its status; fails (16960) unless it
  // is the file written.
  int OpenWritten(struct stat& status) const;
  bool IsWritten(const struct stat& status) const;
  // The end of the process after a library failure no longer removes this output's file.
  void ForgetExitHook();

  std::string target;    // the file that gets replaced (the final target of a link)
  std::string temporary; // empty while there is no temporary file
  // The file written, once created: its device and inode.
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
  // What the new file takes of the file it replaces.
  mode_t permissions = 0;
  bool keepGroup = false;
  gid_t group = 0;
};

#endif
