#ifndef HvDfaOceanSiteScan_h
#define HvDfaOceanSiteScan_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HvDatDefs.h"
#include "HvDatProfile.h"
#include "HvPltTime.h"

// What an OceanSITES file needs to know of its profiles before it is defined: the time coverage,
// the bounds of the positions and of the vertical values, the largest record count (the DEPTH
// size), the parameter codes, and the depth axis when the profiles share one.
class HvDfaOceanSiteScan
{
public:
  // The smallest and the largest defined value taken; undefined while none was.
  struct Range
  {
    double min = HvDat_k_undefinedDouble;
    double max = HvDat_k_undefinedDouble;
    // An undefined value changes nothing; an undefined bound takes any defined value.
    void Take(double value);
  };

  struct Result
  {
    // The earliest and the latest date and time; an undated profile takes part with the
    // undefined date and time, the earliest of all.
    HvPltTime first;
    HvPltTime last;
    Range longitude;
    Range latitude;
    Range vertical; // each record's DEPH value, else its PRES value
    int levelCount = 0;
    std::uint64_t valueCount = 0; // the measures of all records
    // The depth axis, in increasing order, each depth with the quality of its first occurrence;
    // empty when no DEPH is measured or when the depths do not make one axis.
    std::vector<double> depths;
    std::vector<char> qualities;
    bool depthAxisDropped = false; // DEPH measured, but the depths and levels do not fit levelCount
  };

  // Depths hashed by their bits, 0 and -0 alike (they compare equal); cheaper than the standard
  // hash, which goes through the bytes one by one.
  struct DepthHash
  {
    std::size_t operator()(double depth) const;
  };

  // The whole scan: Extent, then the depth axis when the codes hold DEPH.
  static Result Scan(const std::vector<HvDatProfile*>& profiles, std::vector<std::string>& codes);
  // Dates, bounds, level count and value count; the codes not yet in `codes` are added in their order of first
  // appearance, PRES and DEPH in front (the one found later before the other). The depth axis is
  // left empty. From the first profile on; an empty list leaves everything undefined.
  static Result Extent(const std::vector<HvDatProfile*>& profiles, std::vector<std::string>& codes);
  // Appends the distinct depths (the undefined one included) with the quality of their first
  // occurrence, and keeps them, in increasing order, when there are as many distinct depths and
  // distinct levels as levelCount; otherwise empties both lists and returns false.
  static bool DepthAxis(const std::vector<HvDatProfile*>& profiles, int levelCount, std::vector<double>& depths,
                        std::vector<char>& qualities);
  // The record's DEPH measure, null when it has none.
  static const HvDatMeasure* DepthMeasure(const HvDatRecord& record);
};

#endif
