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

  // The bounds that keep the depth axis. Its grid, TIME x DEPTH, of at most k_cellsPerRecord cells
  // for each record: instruments on clocks of their own (a profile per record, a column per
  // instrument) and CTD casts whose levels differ stay well within it, a depth per line from a
  // pressure sensor over many lines does not (its grid grows as the square of the lines). Or at most
  // k_depthsPerLevel distinct depths for each record of the fullest profile: the grid is then at most
  // that many times the one written without the axis. And at most one record in
  // k_recordsPerSharedDepth that the axis leaves out: one that shares its profile's depth with an
  // earlier record (a duplicated line, two merged exports) or one without a depth.
  static constexpr std::uint64_t k_cellsPerRecord = 20;
  static constexpr std::size_t k_depthsPerLevel = 4;
  static constexpr std::uint64_t k_recordsPerSharedDepth = 10;

  // Why the depths make no axis.
  enum class Fallback
  {
    none,
    manyDepths,   // a grid beyond both bounds: more than k_cellsPerRecord cells a record, and more than
                  // k_depthsPerLevel distinct depths for each record of the fullest profile
    sharedDepths, // more records than one in k_recordsPerSharedDepth would be left out, most sharing a depth
    missingDepths // the same, most of them without a depth
  };
  // A record that comes after another record of its profile at the same depth.
  struct Repeat
  {
    const HvDatProfile* profile;
    const HvDatRecord* record;
    const HvDatRecord* first; // the earlier record at that depth that holds one of its parameters
    bool exact;               // the same measures, values and flags
  };
  // The depth axis, in increasing order, each depth with the quality of its first occurrence, and
  // the records that have no place in it; all empty when the depths make no axis.
  struct Axis
  {
    std::vector<double> depths;
    std::vector<char> qualities;
    Fallback fallback = Fallback::none;
    std::size_t distinctDepths = 0;
    std::uint64_t profileCount = 0; // the TIME size
    int levelCount = 0;
    std::uint64_t recordCount = 0;
    std::uint64_t sharedCount = 0;             // the records that repeat a depth of their profile
    std::uint64_t undepthedCount = 0;          // the records with values and no depth
    std::vector<Repeat> repeats;               // those left out of a kept axis
    std::vector<const HvDatRecord*> undepthed; // records with values and no depth, left out of a kept axis
  };

  struct Result
  {
    // The earliest and the latest date and time; an undated profile takes part with the
    // undefined date and time, the earliest of all.
    HvPltTime first;
    HvPltTime last;
    // The earliest and the latest dated profile; undefined when none is dated.
    HvPltTime firstDated = HvDat_k_undefinedDateTime;
    HvPltTime lastDated = HvDat_k_undefinedDateTime;
    Range longitude;
    Range latitude;
    Range vertical; // each record's DEPH value, else its PRES value
    int levelCount = 0;
    std::uint64_t valueCount = 0; // the measures of all records
    // The depth axis, its left-out records and its fallback; its depths are empty when no DEPH is
    // measured or when the depths do not make one axis.
    Axis axis;
  };

  // Depths hashed by their bits, 0 and -0 alike (they compare equal); cheaper than the standard
  // hash, which goes through the bytes one by one.
  struct DepthHash
  {
    std::size_t operator()(double depth) const;
  };

  // The whole scan: Extent, then the depth axis when the codes hold DEPH; one walk over the
  // profiles and their records does both.
  static Result Scan(const std::vector<HvDatProfile*>& profiles, std::vector<std::string>& codes);
  // Dates, bounds, level count and value count; the codes not yet in `codes` are added in their order of first
  // appearance, PRES and DEPH in front (the one found later before the other). The depth axis is
  // left empty. From the first profile on; an empty list leaves everything undefined.
  static Result Extent(const std::vector<HvDatProfile*>& profiles, std::vector<std::string>& codes);
  // The distinct depths of the records (as a float holds them; a record without a depth has
  // none) in increasing order, each with the quality of its first occurrence, within the bounds
  // above for levelCount records in the fullest profile, with the records left out; beyond the
  // bounds no depths, and the reason of the fallback.
  static Axis MakeAxis(const std::vector<HvDatProfile*>& profiles, int levelCount);
  // Whether a grid of profileCount x depthCount cells keeps within the bounds above, for
  // recordCount records and levelCount records in the fullest profile.
  static bool GridKept(std::uint64_t profileCount, std::uint64_t depthCount, std::uint64_t recordCount, int levelCount);
  // A depth as the file's float DEPTH holds it: two depths that one float holds are one.
  static double DepthKey(double depth) { return static_cast<double>(static_cast<float>(depth)); }
  // The record's depth key; not a number when it has no defined depth.
  static double RecordDepth(const HvDatRecord& record);
  // The same of a record's DEPH measure already found (null when it has none).
  static double MeasureDepth(const HvDatMeasure* measure);
  // The record's DEPH measure, null when it has none.
  static const HvDatMeasure* DepthMeasure(const HvDatRecord& record);

private:
  // Extent, and with `withAxis` the depth axis when the codes hold DEPH, each profile's records
  // looked at once for both while they are in the cache.
  static Result Walk(const std::vector<HvDatProfile*>& profiles, std::vector<std::string>& codes, bool withAxis);
};

#endif
