#include "HvStcCatManager.h"

#include <fcntl.h>
#include <nl_types.h>
#include <unistd.h>

#include <cerrno>

#include "HvStcError.h"
#include "HvStcErrorMsg.h"
#include "HvStcReport.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvStcCatManager", "1.4");
constexpr int k_system = HvStc_k_systemFoundation;

// The lines of GetInfo's location texts ("HvStcCatManager 1.4 322", ...) and of the fixed lines
// printed on the error stream ("[HvStcCatManager 1.4 255] Bad system id"): fixed texts that log
// readers and scripts match, so they stay whatever line of this file sends them, unlike __LINE__.
constexpr int k_badSystemLine = 322;      // k_badSystem
constexpr int k_notInitializedLine = 332; // k_cataloguesNotInitialized
constexpr int k_getInfoLine = 349;        // k_getInfoFailed, GetInfo's context
} // namespace

HvStcCatManager::HvStcCatManager() : bad(1), warning(false), spare(-1) {}

HvStcCatManager::~HvStcCatManager()
{
  if (spare >= 0)
    close(spare);
}

void HvStcCatManager::KeepSpare()
{
  if (spare < 0)
    spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

nl_catd HvStcCatManager::Open(const std::string& catalogue)
{
  const int saved = errno;
  nl_catd catd = catopen(catalogue.c_str(), 0);
  // Out of descriptors (a low limit, or the run's own files): the spare one makes room for the
  // moment of the open (the catalogue needs none once open), so that a failure still has its text.
  if (catd == reinterpret_cast<nl_catd>(-1) && (errno == EMFILE || errno == ENFILE) && spare >= 0)
  {
    close(spare);
    spare = -1;
    catd = catopen(catalogue.c_str(), 0);
    KeepSpare();
  }
  if (catd != reinterpret_cast<nl_catd>(-1))
    errno = saved;
  return catd;
}

void HvStcCatManager::Initialize(const std::string& directory, const std::string& language)
{
  const std::string index = directory + "/" + HvStc_k_indexFileName;
  std::vector<std::string> errors(HvStc_k_nbSystems);
  std::vector<std::string> infos(HvStc_k_nbSystems);
  for (int n = 1; n <= HvStc_k_nbSystems; ++n)
    errors[n - 1] = directory + "/" + GetMessage(index, 1, n) + "." + language + HvStc_k_filesExtension;
  for (int n = 1; n <= HvStc_k_nbSystems; ++n)
    infos[n - 1] = directory + "/" + GetMessage(index, 2, n) + "." + language + HvStc_k_filesExtension;
  errorFiles.swap(errors);
  infoFiles.swap(infos);
  folder = directory;
  KeepSpare();
  bad = 0;
}

std::vector<std::string> HvStcCatManager::GetFiles() const
{
  std::vector<std::string> files;
  if (errorFiles.empty())
    return files;
  files.push_back(folder + "/" + HvStc_k_indexFileName);
  files.insert(files.end(), errorFiles.begin(), errorFiles.end());
  files.insert(files.end(), infoFiles.begin(), infoFiles.end());
  return files;
}

std::string HvStcCatManager::GetError(int system, int number)
{
  if (system < 1 || system > HvStc_k_nbSystems)
  {
    HvStcError::Print("[HvStcCatManager 1.4 255] Bad system id\n");
    return std::string();
  }
  if (errorFiles.empty())
  {
    HvStcError::Print("[HvStcCatManager 1.4 265] Cat manager not initialized\n");
    return std::string();
  }
  return GetMessage(errorFiles[system - 1], 1, number);
}

std::string HvStcCatManager::GetInfo(int system, int number)
{
  return k_unit.Guard(k_system, k_getInfoLine, HvStcErrorMsg::k_getInfoFailed, [&] {
    if (system < 1 || system > HvStc_k_nbSystems)
      k_unit.Fail(k_system, k_badSystemLine, HvStcErrorMsg::k_badSystem);
    if (infoFiles.empty())
      k_unit.Fail(k_system, k_notInitializedLine, HvStcErrorMsg::k_cataloguesNotInitialized);
    return GetMessage(infoFiles[system - 1], 1, number);
  });
}

std::string HvStcCatManager::GetMessage(const std::string& catalogue, int set, int number)
{
  nl_catd catd = Open(catalogue);
  if (catd == reinterpret_cast<nl_catd>(-1))
  {
    // Into the report while it can take a warning (and not while this very warning is being
    // written), else on the error stream; never both.
    bool reported = false;
    if (!warning && HvStc_g_report.IsBad() == 0 && HvStc_g_report.HasOpenElement())
    {
      warning = true;
      try
      {
        HvStc_g_report.AddWarning("Can't open message file : " + catalogue);
        reported = true;
      }
      catch (HvStc_e_Error)
      {
      }
      warning = false;
    }
    if (!reported)
      HvStcError::Print("[HvStcCatManager 1.4 397] Can't open file : " + catalogue + "\n");
    return std::string();
  }
  static const char k_missing[] = "";
  const char* text = catgets(catd, set, number, k_missing);
  if (text == k_missing || text == nullptr)
  {
    HvStcError::Print("[HvStcCatManager 1.4 415] Can't get message : ");
    HvStcError::Print(std::to_string(number));
    HvStcError::Print(" in ");
    HvStcError::Print(catalogue);
    HvStcError::Print("\n");
    catclose(catd);
    return std::string();
  }
  std::string copy(text);
  catclose(catd);
  return copy;
}
