#ifndef HvStcTools_h
#define HvStcTools_h

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "HvPltTime.h"
#include "HvStcError.h"
#include "HvStcErrorMsg.h"

// Text, time, number and list tools used by every subsystem.

std::string HvStcTools_ToString(const HvPltTime& time, const std::string& format);
std::string HvStcTools_ToString(int value, const std::string& format = "%d");
std::string HvStcTools_ToString(double value, const std::string& format = "%lf");

// Signed days from reference to time (12 hours give 0.5).
double HvStcTools_ToJuld(const HvPltTime& time, const HvPltTime& reference);
// reference plus days, rounded to the nearest second (ties to even).
HvPltTime HvStcTools_ToDate(double days, const HvPltTime& reference);

// 1 when the POSIX extended regular expression matches the whole text, else 0; a pattern that is
// no valid expression fails (k_badRegularExpression, then k_matchFailed) and throws.
int HvStcTools_Match(const std::string& text, const std::string& pattern, int caseSensitive);
// Replaces from by to again and again until from no longer occurs, also where a replacement
// makes a new one, so runs collapse ("  " by " " leaves no two blanks in a row). When to holds
// from, the search goes on after each replacement instead, so that it ends: each occurrence,
// left to right, is replaced once. An empty from fails (k_emptyTextToReplace) and throws.
std::string HvStcTools_ReplaceAll(const std::string& text, const std::string& from, const std::string& to);
std::string HvStcTools_TruncIfNeeded(const std::string& text, unsigned int length);
std::string HvStcTools_ToUpper(const std::string& text);
std::string HvStcTools_ToLower(const std::string& text);
void HvStcTools_Split(const std::string& text, char separator, std::vector<std::string>& pieces, int skipEmpty);
// True for a control character: the C0 codes and DEL.
bool HvStcTools_IsControl(char c);
// True for the ASCII digits 0 to 9 only, whatever the locale.
inline bool HvStcTools_IsDigit(char c) { return c >= '0' && c <= '9'; }
// The text without the blanks (spaces only, or the characters of blanks) at both ends; empty
// when it holds nothing else.
std::string_view HvStcTools_StripBlanks(std::string_view text);
std::string_view HvStcTools_StripBlanks(std::string_view text, std::string_view blanks);
// The text without the spaces at its end; its start kept as it is.
std::string_view HvStcTools_StripTrailingBlanks(std::string_view text);
// The place of the first occurrence of text in list; -1 when it is not there.
int HvStcTools_PlaceIn(const std::vector<std::string>& list, const std::string& text);
// The text with each control character but the tab written as "\xHH" (two upper-case hex
// digits), so that a text from outside never starts a line of its own where it is written.
std::string HvStcTools_EscapeControls(const std::string& text);

double HvStcTools_Round(double value, double step);

using HvStcTools_CompareFunction = int (*)(void*, void*, void*);

// Sends the context number of a failed sort and rethrows (shared by the two sorts).
[[noreturn]] void HvStcTools_SortFailed(int number);

namespace HvStcToolsDetail
{
// list: a vector of pointers, or a list with the same operations.
template <class List>
void StableSort(List& list, HvStcTools_CompareFunction compare, void* userData, int sign, int number)
{
  using T = std::remove_pointer_t<typename List::value_type>;
  // Sorted in a copy, so a comparison that throws leaves the list as it was.
  List sorted(list);
  try
  {
    std::stable_sort(sorted.begin(), sorted.end(), [&](T* a, T* b) {
      return sign * compare(static_cast<void*>(a), static_cast<void*>(b), userData) < 0;
    });
  }
  catch (HvStc_e_Error)
  {
    HvStcTools_SortFailed(number);
  }
  list.swap(sorted);
}
} // namespace HvStcToolsDetail

// Stable sorts in place, ascending or descending by compare; the same order as a stable
// insertion sort.
template <class List>
void HvStcTools_Sort(List& list, HvStcTools_CompareFunction compare, void* userData)
{
  HvStcToolsDetail::StableSort(list, compare, userData, 1, HvStcErrorMsg::k_sortFailed);
}

template <class List>
void HvStcTools_SortInv(List& list, HvStcTools_CompareFunction compare, void* userData)
{
  HvStcToolsDetail::StableSort(list, compare, userData, -1, HvStcErrorMsg::k_sortDescendingFailed);
}

#endif
