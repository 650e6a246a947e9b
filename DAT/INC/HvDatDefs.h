#ifndef HvDatDefs_h
#define HvDatDefs_h

#include <limits>

#include "HvPltTime.h"

// Markers of missing values: a field that holds its type's marker is undefined. Every test is an
// exact equality with the marker, so a legal value equal to a marker counts as undefined too.

constexpr char HvDat_k_undefinedChar = 127;
constexpr short HvDat_k_undefinedShort = 32767;
constexpr int HvDat_k_undefinedInt = 2147483647;
// The largest finite double: an undefined value compares greater than every defined one.
constexpr double HvDat_k_undefinedDouble = std::numeric_limits<double>::max();
// An undefined text (code, name, label, unit) is the empty text.
inline constexpr char HvDat_k_undefinedString[] = "";
// Second 0 of the time clock (1901-01-01 00:00:00 UTC), which the time class treats as not valid;
// it cannot be formatted, so callers test for it before formatting or converting a date-time.
inline const HvPltTime HvDat_k_undefinedDateTime{};

#endif
