#include "HvStcError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "HvStcCatManager.h"
#include "HvStcLogFile.h"
#include "HvStcReport.h"
#include "HvStcTools.h"

namespace
{
constexpr char k_sendFailed[] = "[HvStcError 1.7 332] Method Send failed\n";
constexpr char k_noCatch[] = "[HvStcError 1.7 409] Fatal error : no catch for an exeption\n";

std::string Printf(const char* format, int a, int b)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}
} // namespace

HvStcError::HvStcError() : logFile(nullptr), errorReported(0), handingOver(false)
{
  std::set_terminate(&HvStcError::HandleNoCatch);
}

HvStcError::~HvStcError() = default;

std::string HvStcError::FormatBlock(const std::string& date, const std::string& location, int system, int number,
                                    const std::string& text, const std::string& complement, int savedErrno)
{
  char head[128]; // no-mutate: room enough for the head with its date
  std::snprintf(head, sizeof head, HvStc_k_errorHead, date.c_str());
  std::string block(head);
  block += location;
  block += '\n';
  block += Printf(HvStc_k_errorMessage, system, number);
  block += text;
  // The complement may come from outside (a file's line, a parameter value): written escaped, it
  // cannot end the block early or start lines of its own.
  block += HvStcTools_EscapeControls(complement);
  block += '\n';
  if (savedErrno != 0)
  {
    char line[32];
    std::snprintf(line, sizeof line, HvStc_k_errorErrno, savedErrno);
    block += line;
    block += '\n';
  }
  block += '\n';
  return block;
}

void HvStcError::Send(int system, const std::string& location, int number, const std::string& complement)
{
  // The errno line tells the system error as the sender left it, not as the lookups leave it.
  const int savedErrno = errno;
  const bool nested = handingOver;
  std::string block;
  try
  {
    block = FormatBlock(GetDate(), location, system, number, HvStc_g_catManager.GetError(system, number), complement,
                        savedErrno);
  }
  catch (...)
  {
    Print(k_sendFailed);
    return;
  }

  Log(block);

  // Only the first message of the process can reach the run report; the log file's messages
  // about itself never take that place.
  if (errorReported == 0 && !nested)
  {
    // Taken before the report is asked: a message that the report sends about itself on the way
    // (its file failing) cannot take the place.
    errorReported = 1;
    try
    {
      HvStc_g_report.AddError(HvStc_g_catManager.GetError(system, number) + complement);
    }
    catch (HvStc_e_Error)
    {
      errorReported = 0;
      Print(k_sendFailed);
      return;
    }
  }
  errno = 0;
}

void HvStcError::Warn(int system, const std::string& location, int number, const std::string& complement)
{
  WarnWith([](int s, int n) { return HvStc_g_catManager.GetError(s, n); }, system, location, number, complement);
}

void HvStcError::WarnInfo(int system, const std::string& location, int number, const std::string& complement)
{
  WarnWith([](int s, int n) { return HvStc_g_catManager.GetInfo(s, n); }, system, location, number, complement);
}

template <class Lookup>
void HvStcError::WarnWith(Lookup lookup, int system, const std::string& location, int number,
                          const std::string& complement)
{
  // A warning is no system error: no errno line, and the sender's errno stays as it was.
  const int savedErrno = errno;
  try
  {
    const std::string text = lookup(system, number);
    Log(FormatBlock(GetDate(), location, system, number, text, complement, 0));
    // Into the report while it has an open element.
    if (HvStc_g_report.HasOpenElement())
      HvStc_g_report.AddWarning(text + complement);
  }
  catch (HvStc_e_Error)
  {
    // A report that cannot take it has sent its own failure, and refuses the status "ok" later.
  }
  catch (...)
  {
    Print(k_sendFailed);
  }
  errno = savedErrno;
}

void HvStcError::Log(const std::string& block)
{
  // A message sent while a block is being handed to the log file (the log file reporting its
  // own failure) goes to the error stream, so a broken log file never loops.
  if (logFile == nullptr || handingOver)
  {
    Print(block);
    return;
  }
  handingOver = true;
  try
  {
    logFile->AddMessage(block);
    handingOver = false;
  }
  catch (HvStc_e_Error)
  {
    handingOver = false;
    Print(k_sendFailed);
    // The message itself is not lost.
    Print(block);
  }
}

void HvStcError::Print(const std::string& text)
{
  if (!text.empty())
    std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string HvStcError::GetDate()
{
  // The operating system's local time, whatever zone the date classes use.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char buffer[128] = "";
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(buffer, sizeof buffer, HvStc_k_dateFormat, &local);
  return buffer;
}

void HvStcError::HandleNoCatch()
{
  Print(k_noCatch);
  std::exit(-1);
}
