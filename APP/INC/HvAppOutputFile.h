#ifndef HvAppOutputFile_h
#define HvAppOutputFile_h

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The output path of a run, replaced safely. Check walks the path before the conversion starts,
// folder by folder, and holds the folder of the file it replaces open from then on: whatever is
// renamed or linked on the way later, the new file is created and renamed in that very folder.
// The new file is created by the writer itself inside a folder of the run's own made in it
// (".<name>.<process id>.tmp", or ".<name>.<process id>.<n>.tmp" when that name is taken), mode
// 0700, so no other user can put anything where the new file is written; it is created
// exclusively, so nothing that stands at its name is ever written through. It is renamed over the
// output only once it is complete, only when its name still holds the very file that was written
// (device and inode) and only when the output's folder is still at its path: a run that fails or
// is stopped leaves the output path as it was and removes its own folder and file, and runs at
// once to one path leave the complete file of the last one that finished.
//
// Until Commit the run's folder and file are removed on every road out that calls Discard (the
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
  // Removes the run's folder and file when they were not committed.
  ~HvAppOutputFile();

  // Checks the output path. Refused before anything is created, each with its numbered message:
  // a symbolic link anywhere on the path (a folder or the file) that neither the user nor root
  // owns, an existing path that is not a regular file or that the user may not write, an existing
  // file that is neither empty nor a NetCDF file, a symbolic link that leads nowhere, the same file
  // (device and inode) as one of runFiles, a file in one of runFolders, and a file that the user
  // could not replace (a folder the user may not write in, another user's file in a sticky folder).
  // A symbolic link is written through: its final target is the file that gets replaced.
  void Check(const std::string& path, const std::vector<Kept>& runFiles, const std::vector<Kept>& runFolders);
  // Makes the run's folder in the output's folder and has create make the new file there, readable
  // by the user alone until it is complete. The name handed to create reaches the run's folder
  // through its open descriptor; GetTemporaryName, already set when create is called, is the name
  // for its messages.
  void Create(const Creator& create);
  // The name the new file is written under, as it shows in messages: in the output's folder.
  const std::string& GetTemporaryName() const { return temporary; }
  // The written and closed new file takes the permissions of the file it replaces when the user
  // owns that file (the user's default ones otherwise) and goes to the disk.
  void Sync();
  // The new file is renamed over the output: from here on it is the output. A folder that the
  // output path no longer leads to after the rename (moved meanwhile) fails it, the new file taken
  // back from where it went; what cannot be removed or checked after the rename is a warning.
  void Commit();
  // The folder of the committed output goes to the disk, so that the replacement survives a power
  // cut. Its failure is told, never thrown: the new file is in place whatever it says.
  void SyncFolder();
  // Removes the run's file, if it is still the file written (or the file that the writer's failed
  // creation left), and the run's folder; a failed removal is reported, never thrown.
  void Discard();

  HvAppOutputFile(const HvAppOutputFile&) = delete;
  HvAppOutputFile& operator=(const HvAppOutputFile&) = delete;

private:
  struct Walk;
  // The steps of Check. The walk from a held folder to the output's folder, which it holds, and
  // the output's name in it; true when a file stands there (its status in status).
  bool WalkPath(const std::string& path, struct stat& status);
  // A link on the way: its text takes the place of the part, from the root for an absolute one.
  void FollowLink(Walk& walk, const std::string& part, const struct stat& status, bool last);
  // A folder on the way becomes the folder held, or is looked at again when it was swapped.
  void EnterFolder(Walk& walk, const std::string& part, const struct stat& status);
  // Whether the file found may be replaced, and what the new file takes of it.
  void CheckReplaceable(const std::string& path, const struct stat& status, const std::vector<Kept>& runFiles);
  // Whether the rename can happen in the folder held (replaced: the file found, or none).
  void CheckRenameRoom(const std::string& path, const struct stat* replaced, const std::vector<Kept>& runFolders);
  // The new file opened without following a link, with its status; fails (k_temporarySwapped) when
  // something else took its name, or (k_cannotLookAtNewFile) when it cannot be looked at.
  int OpenFile(struct stat& status) const;
  // The same, and fails (k_temporarySwapped) unless it is the file written.
  int OpenWritten(struct stat& status) const;
  bool IsWritten(const struct stat& status) const;
  // Whether the output path still leads to the folder held: 1 yes, 0 no (moved), -1 when it cannot
  // be looked at (errno: why).
  int FolderAtPath() const;
  // After a rename into a folder that was moved meanwhile: the new file is removed from where it
  // went, the move is told, and the run fails.
  [[noreturn]] void TakeBackFromMovedFolder();
  // Removes the run's file and folder (see Discard); after the commit (committed), what is left is
  // a warning rather than a failure's message.
  void RemoveOwn(bool committed);
  void TellLeft(bool committed, const std::string& path, int error) const;
  // The end of the process after a library failure no longer removes this output's file.
  void ForgetExitHook();
  // Closes the held folders.
  void Release();

  std::string shown;             // the output path as given
  std::string folderPath;        // the path of the folder held, as the walk followed it
  std::string name;              // the name of the file that gets replaced, in that folder
  int folder = -1;               // the folder held from Check on
  struct stat folderStatus = {}; // its status at Check: the output path must still lead to it at Commit

  std::string ownName; // the run's folder in it, empty while there is none
  int own = -1;
  std::string temporary; // the new file's name as shown, empty while there is none
  bool creating = false; // inside the writer's creation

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
