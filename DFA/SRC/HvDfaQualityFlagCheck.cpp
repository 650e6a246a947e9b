#include "HvDfaQualityFlagCheck.h"

#include <algorithm>
#include <string>

#include "HvDfaErrorMsg.h"
#include "HvStcTools.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaQualityFlagCheck", "1.0");
constexpr int k_system = HvStc_k_systemDataFile;

// The flag as the warning names it: the character when it can be shown, else its code; then the
// byte that the file holds for it (as netCDF reads it, signed).
std::string FlagText(char quality)
{
  const unsigned char code = static_cast<unsigned char>(quality);
  const std::string shown = code > ' ' && code < 0x7F
                                ? std::string(1, quality)
                                : "character code " + HvStcTools_ToString(static_cast<int>(code), "%d");
  const int stored = static_cast<signed char>(static_cast<unsigned char>(quality - '0'));
  return shown + ", stored as " + HvStcTools_ToString(stored, "%d");
}
} // namespace

void HvDfaQualityFlagCheck::Report(const HvDatCode& code, char quality, int line)
{
  const bool flagMissing = quality == HvDfa_k_noFlag;
  std::vector<HvDatCode>& named = flagMissing ? missing : reported;
  if (std::find(named.begin(), named.end(), code) != named.end())
    return;
  named.push_back(code);
  const std::string where = " (line : " + HvStcTools_ToString(line, "%d") + ")";
  if (flagMissing)
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_flagMissing, code.Text() + where);
  else
    k_unit.Warn(k_system, __LINE__, HvDfaErrorMsg::k_flagOutsideScale, code.Text() + " : " + FlagText(quality) + where);
}
