#ifndef HvDfaOceanSiteSize_h
#define HvDfaOceanSiteSize_h

#include <cstdint>
#include <string>
#include <vector>

#include "HvDatProfile.h"

// The size of an OceanSITES file, known before it is defined, and the two refusals that keep a
// small input from filling a disk: grid variables far larger than the values that fill them (one
// deep profile among many one-line profiles makes a grid of profiles x levels cells, and every
// parameter gets the whole grid), and a
// file larger than the free space where it is written.
class HvDfaOceanSiteSize
{
public:
  // The cells of the grid variables (TIME x DEPTH x parameters) allowed for each value read; real
  // time series fill a few cells per value.
  static constexpr std::uint64_t k_cellsPerValue = 100;

  // The file of profileCount TIME indices, levelCount DEPTH indices and parameterCount parameters.
  HvDfaOceanSiteSize(std::uint64_t profileCount, std::uint64_t levelCount, std::uint64_t parameterCount);

  // The cells of the TIME x DEPTH grid.
  std::uint64_t Cells() const;
  // The cells of all the parameters' grid variables: Cells() for each parameter.
  std::uint64_t ParameterCells() const;
  // The bytes of the values that the file defines: TIME (double) and TIME_QC per TIME index,
  // DEPTH (float) and DEPTH_QC per DEPTH index, LATITUDE, LONGITUDE (floats) and POSITION_QC per
  // profile, and per parameter its float, quality byte and mode character per grid cell. The
  // header and the format's padding come on top. The largest value stands for any larger size.
  std::uint64_t Bytes() const;

  // Refuses (6630) grid variables of more than k_cellsPerValue cells, all parameters together, for
  // each of the values.
  void CheckGrid(std::uint64_t values) const;
  // Refuses (6631) a file of more Bytes() than the free space (for users without privileges) of
  // the file system that holds path; shown names the output in the message.
  void CheckFreeSpace(const std::string& path, const std::string& shown) const;

private:
  std::uint64_t profileCount;
  std::uint64_t levelCount;
  std::uint64_t parameterCount;
};

#endif
