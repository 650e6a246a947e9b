#ifndef HvStcReport_h
#define HvStcReport_h

#include <cstdio>
#include <string>
#include <vector>

#include "HvPltTime.h"
#include "HvStcGlobal.h"

inline constexpr char HvStc_k_xmlHeader[] = "<?xml version=\"1.0\"?>\n";
inline constexpr char HvStc_k_reportTag[] = "halvenor_function_report";
inline constexpr char HvStc_k_functionTag[] = "function";
inline constexpr char HvStc_k_commentTag[] = "comment";
inline constexpr char HvStc_k_dateTag[] = "date";
inline constexpr char HvStc_k_warningTag[] = "warning";
inline constexpr char HvStc_k_errorTag[] = "error";
inline constexpr char HvStc_k_statusTag[] = "status";
inline constexpr char HvStc_k_statusOk[] = "ok";
inline constexpr char HvStc_k_statusNok[] = "ko";
inline constexpr char HvStc_k_reportDateFormat[] = "%d/%m/%Y %H:%M:%S";
// The element name written in place of a name that is empty or no XML name (names come from the
// information catalogues, which may be missing): the report stays well-formed whatever they give.
inline constexpr char HvStc_k_unnamedTag[] = "unnamed";

// The XML run report: one file per run, every line also printed on standard output.
// A line that cannot be written to the file makes the report bad: the file is written no more, the
// copy on standard output goes on to the end, the failure is sent once (1117) as soon as the
// operation that met it is complete, and the report refuses the status "ok" (1118). A copy on
// standard output that cannot be written (a full disk) is written no more and told once, as a
// warning (1120): the file keeps the whole report.
//
// The last lines of a successful run can be held back (Hold): they go to the file at once, their
// copy on standard output waits. Release prints the copy once the run's outcome can no longer
// change; Withdraw takes them back from the file and drops the copy, as if they had never been
// written, so that a run that fails after all never shows a status it did not earn. The first
// error that arrives while lines are held back withdraws them.
class HvStcReport
{
public:
  HvStcReport();
  virtual ~HvStcReport();

  int IsBad() const { return bad; }
  // True while at least one element is open (the report can take values and warnings).
  bool HasOpenElement() const { return !openElements.empty(); }
  const std::string& GetFileName() const { return fileName; }

  void Initialize(const std::string& directory, const std::string& programPath);
  void Begin(const std::string& function, const std::string& comment, const HvPltTime& date);
  void End();
  void IncrementLevel(const std::string& name);
  void DecrementLevel();
  void AddValue(const std::string& name, const std::string& value);
  void AddValue(const std::string& name, int value);
  void AddValue(const std::string& name, double value);
  void AddWarning(const std::string& text);
  void AddError(const std::string& text);
  void AddStatus(int ok);
  // A failed run's last words: status "ko", then End. A report that cannot take them has sent
  // its own failure, and the run fails anyway: that failure is not thrown.
  void EndFailed();
  void Print(const std::string& text);

  // Lines from here on are held back (see above); nothing when the report holds lines already.
  void Hold();
  // The held lines' copy on standard output, printed; holding ends.
  void Release();
  // The held lines taken back from the file, their copy dropped, the open elements as they were
  // at Hold; nothing when no line is held back. Never throws.
  void Withdraw();
  // Fails (1118, naming the file) when the file has lost lines: it cannot tell of a success. The
  // lines held back are withdrawn first.
  void CheckWritten();

  // The report's file name for a directory, program path, time, milliseconds and process id;
  // with a number (not 0) before ".xml", the name taken when the report's own is taken already.
  static std::string MakeFileName(const std::string& directory, const std::string& programPath, const HvPltTime& time,
                                  int milliseconds, long processId, unsigned number = 0);
  // A value as it stands in the report: markup characters escaped, bytes that are not
  // valid UTF-8 written as Latin-1 character references, control characters replaced.
  static std::string Escape(const std::string& value);
  // The name as it stands in the report: itself when it is an XML name without a colon (a
  // prefix would need a namespace declaration), HvStc_k_unnamedTag otherwise.
  static std::string ElementName(const std::string& name);

  // Back to the state after construction (closes the file); for tests.
  void Reset();

  HvStcReport(const HvStcReport&) = delete;
  HvStcReport& operator=(const HvStcReport&) = delete;

private:
  // Runs one operation (its context message on the way out of a failure); a file failure met on
  // the way is told when the outermost operation is complete, its lines whole.
  template <class F>
  void Operation(int line, int context, F&& body);
  // Sends k_cannotWriteReport for a file failure not yet told, unless an operation is under way or
  // lines are held back.
  void TellFailure();
  // The file failed (the system error number tells why): it is written no more.
  void MarkFailed();
  // The copy on standard output: one that cannot be written is written no more, and told once
  // (1120) when the operation is complete.
  void WriteCopy(const std::string& text);
  // Withdrawn lines that the file cannot be cut back to before (the system's reason) are blanked
  // out, the file's length kept (1121); failing that, the file is removed (1122), or told to still
  // show them (1123).
  void BlankHeld(std::size_t size, int reason);
  void WriteValue(const std::string& name, const std::string& value);
  std::string Indent() const;

  int bad;
  std::vector<std::string> openElements;
  std::FILE* file;
  std::string fileName;
  int failure;                           // the system error number of the file's failure
  bool untold;                           // the file failed and 1117 was not sent yet
  int depth;                             // operations under way (they call one another)
  bool holding;                          // lines are held back
  std::string held;                      // their copy for standard output
  long heldOffset;                       // the file's size when holding began, -1 when the file takes nothing
  std::vector<std::string> heldElements; // the open elements when holding began
  bool copyLost;                         // standard output failed: the copy is written no more
  bool copyUntold;                       // and that was not told yet
  int copyFailure;                       // the system error number of its failure
};

inline HvStcReport& HvStc_g_report = HvStcGlobal<HvStcReport>::storage.object;
static HvStcGlobalInit<HvStcReport> HvStc_g_reportInit;

#endif
