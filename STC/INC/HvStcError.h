#ifndef HvStcError_h
#define HvStcError_h

#include <string>

#include "HvStcGlobal.h"

// The one exception of the system, always thrown by value with the value -1.
enum HvStc_e_Error : int
{
  HvStc_e_errorRaised = -1
};

// Message systems.
constexpr int HvStc_k_nbSystems = 7;
constexpr int HvStc_k_systemApplication = 1;
constexpr int HvStc_k_systemDataModel = 3;
constexpr int HvStc_k_systemFoundation = 4;
constexpr int HvStc_k_systemDataFile = 6;
constexpr int HvStc_k_systemCartography = 7;

inline constexpr char HvStc_k_errorHead[] = "--- %19s --------------------------------------------------------\n";
inline constexpr char HvStc_k_errorMessage[] = "%03d%05d ";
inline constexpr char HvStc_k_errorErrno[] = "Errno : %d";
inline constexpr char HvStc_k_dateFormat[] = "%d/%m/%Y %H:%M:%S";

class HvStcLogFile;

// The error service: one dated message block per numbered message, into the log file (or on
// the error stream before there is one), and the first message of the process into the run
// report.
class HvStcError
{
public:
  HvStcError();
  virtual ~HvStcError();

  // Reports one message; never throws.
  void Send(int system, const std::string& location, int number, const std::string& complement);
  // Reports one warning: the same block into the log file, and the text with its complement as a
  // warning of the run report while the report can take one. It never takes the place of the
  // run's first error, leaves the system error number as it was and never throws.
  void Warn(int system, const std::string& location, int number, const std::string& complement);
  // The same for a warning whose text is an information text (HvStcCatManager::GetInfo), as the
  // readers and the writer word some of theirs: it reaches the log like any other warning.
  void WarnInfo(int system, const std::string& location, int number, const std::string& complement);
  void SetLogFile(HvStcLogFile* log) { logFile = log; }
  // The log file set, null while there is none.
  const HvStcLogFile* GetLogFile() const { return logFile; }

  static void Print(const std::string& text);
  static std::string GetDate();
  [[noreturn]] static void HandleNoCatch();

  // The block that Send writes, for a given date, catalogue text and errno; the complement's
  // control characters are escaped (HvStcTools_EscapeControls), so one message is one block.
  static std::string FormatBlock(const std::string& date, const std::string& location, int system, int number,
                                 const std::string& text, const std::string& complement, int savedErrno);

  // Back to the state after construction (no log file, no error reported); for tests.
  void Reset()
  {
    logFile = nullptr;
    errorReported = 0;
    handingOver = false;
  }

  HvStcError(const HvStcError&) = delete;
  HvStcError& operator=(const HvStcError&) = delete;

private:
  // Hands a block to the log file, or to the error stream while there is none or while a block
  // is being handed to it already.
  void Log(const std::string& block);
  // Warn with the text that lookup gives for (system, number).
  template <class Lookup>
  void WarnWith(Lookup lookup, int system, const std::string& location, int number, const std::string& complement);

  HvStcLogFile* logFile;
  int errorReported;
  bool handingOver; // true while a block is being handed to the log file
};

inline HvStcError& HvStc_g_error = HvStcGlobal<HvStcError>::storage.object;
static HvStcGlobalInit<HvStcError> HvStc_g_errorInit;

#endif
