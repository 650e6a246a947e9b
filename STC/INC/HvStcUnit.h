#ifndef HvStcUnit_h
#define HvStcUnit_h

#include <string>

#include "HvStcError.h"

// What a source unit needs to report failures: its location text ("name version line", or a
// fixed stamp in place of the line), sending a message, failing (send, then throw), and the
// handler of an operation (on the way out of a failure, send the operation's own context
// message and rethrow).
class HvStcUnit
{
public:
  // The line that a unit with a stamp passes: its location shows the stamp, never a line.
  static constexpr int k_stamped = 0;

  constexpr HvStcUnit(const char* name, const char* version, const char* stamp = nullptr)
      : name(name), version(version), stamp(stamp)
  {
  }

  std::string Location(int line) const;

  void Send(int system, int line, int number, const std::string& complement = std::string()) const;

  // A warning: into the log file and the run report, the run goes on.
  void Warn(int system, int line, int number, const std::string& complement = std::string()) const;
  // The same with an information text (HvStcError::WarnInfo).
  void WarnInfo(int system, int line, int number, const std::string& complement = std::string()) const;

  [[noreturn]] void Fail(int system, int line, int number, const std::string& complement = std::string()) const;

  // Runs body; an HvStc_e_Error passing through sends (system, number) with the complement
  // and is rethrown.
  template <class F>
  decltype(auto) Guard(int system, int line, int number, F&& body) const
  {
    try
    {
      return body();
    }
    catch (HvStc_e_Error)
    {
      Send(system, line, number);
      throw;
    }
  }
  template <class F>
  decltype(auto) Guard(int system, int line, int number, const std::string& complement, F&& body) const
  {
    try
    {
      return body();
    }
    catch (HvStc_e_Error)
    {
      Send(system, line, number, complement);
      throw;
    }
  }

  // For constructors that can fail: the same handler without the rethrow; false after a failure.
  template <class F>
  bool Catch(int system, int line, int number, F&& body) const
  {
    try
    {
      body();
      return true;
    }
    catch (HvStc_e_Error)
    {
      Send(system, line, number);
      return false;
    }
  }

private:
  const char* name;
  const char* version;
  const char* stamp;
};

#endif
