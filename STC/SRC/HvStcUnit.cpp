/*
 * Builds the location text of a unit's messages and hands each message to the global error object;
 * Fail also throws.
 */
#include "HvStcUnit.h"

std::string HvStcUnit::Location(int line) const
{
  std::string text(name);
  text += ' ';
  text += version;
  text += ' ';
  // A fixed stamp replaces the line number: "HvStcTools 1.17" and the stamp, or the unit's name,
  // version and line.
  text += stamp != nullptr ? std::string(stamp) : std::to_string(line);
  return text;
}

void HvStcUnit::Send(int system, int line, int number, const std::string& complement) const
{
  HvStc_g_error.Send(system, Location(line), number, complement);
}

void HvStcUnit::Warn(int system, int line, int number, const std::string& complement) const
{
  HvStc_g_error.Warn(system, Location(line), number, complement);
}

void HvStcUnit::WarnInfo(int system, int line, int number, const std::string& complement) const
{
  HvStc_g_error.WarnInfo(system, Location(line), number, complement);
}

void HvStcUnit::Fail(int system, int line, int number, const std::string& complement) const
{
  Send(system, line, number, complement);
  // The message is sent before the throw, so callers that catch still have it reported.
  throw HvStc_e_errorRaised;
}
