#ifndef HvStcCatManager_h
#define HvStcCatManager_h

#include <nl_types.h>

#include <string>
#include <vector>

#include "HvStcGlobal.h"

inline constexpr char HvStc_k_filesExtension[] = ".cat";
inline constexpr char HvStc_k_indexFileName[] = "HvSysIndex.cat";

// The message catalogue service: every message and information text of the system is read at
// run time from XPG catalogues, opened and closed for each lookup. One descriptor is held spare
// from Initialize on, so that a lookup still finds its text when the process has no other left.
class HvStcCatManager
{
public:
  HvStcCatManager();
  virtual ~HvStcCatManager();

  void Initialize(const std::string& directory, const std::string& language);
  // Never throws: a failure is printed and gives the empty text.
  std::string GetError(int system, int number);
  // Sends k_badSystem or k_cataloguesNotInitialized and throws for a bad system or an uninitialised
  // service.
  std::string GetInfo(int system, int number);
  // Never throws.
  std::string GetMessage(const std::string& catalogue, int set, int number);

  int IsBad() const { return bad; }
  // The catalogue folder given to Initialize, and every catalogue file that the service reads
  // (the index, then each system's error and information catalogues).
  const std::string& GetDirectory() const { return folder; }
  std::vector<std::string> GetFiles() const;

  HvStcCatManager(const HvStcCatManager&) = delete;
  HvStcCatManager& operator=(const HvStcCatManager&) = delete;

private:
  // The spare descriptor taken (when there is none).
  void KeepSpare();
  // catopen, with the spare descriptor given up for it when the process has no other.
  nl_catd Open(const std::string& catalogue);

  int bad;
  std::string folder; // the catalogue folder
  std::vector<std::string> errorFiles;
  std::vector<std::string> infoFiles;
  bool warning; // true while a catalogue failure is being added to the run report
  int spare;    // a descriptor held from Initialize on, given up for a lookup when none is left
};

inline HvStcCatManager& HvStc_g_catManager = HvStcGlobal<HvStcCatManager>::storage.object;
static HvStcGlobalInit<HvStcCatManager> HvStc_g_catManagerInit;

#endif
