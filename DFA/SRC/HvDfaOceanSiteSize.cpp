#include "HvDfaOceanSiteSize.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <limits>

#include "HvDfaErrorMsg.h"
#include "HvStcUnit.h"

namespace
{
const HvStcUnit k_unit("HvDfaOceanSiteSize", "1.1");
constexpr int k_system = HvStc_k_systemDataFile;

constexpr std::uint64_t k_largest = std::numeric_limits<std::uint64_t>::max();

// Bytes of each value: per TIME index, per DEPTH index, per profile position, per grid cell and
// parameter.
constexpr std::uint64_t k_timeBytes = 8 + 1;         // TIME, TIME_QC
constexpr std::uint64_t k_depthBytes = 4 + 1;        // DEPTH, DEPTH_QC
constexpr std::uint64_t k_positionBytes = 4 + 4 + 1; // LATITUDE, LONGITUDE, POSITION_QC
constexpr std::uint64_t k_cellBytes = 4 + 1 + 1;     // P, P_QC, P_DM

// Products and sums that stop at the largest value instead of wrapping round.
std::uint64_t Times(std::uint64_t a, std::uint64_t b)
{
  std::uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? k_largest : product;
}
std::uint64_t Plus(std::uint64_t a, std::uint64_t b)
{
  std::uint64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? k_largest : sum;
}
} // namespace

HvDfaOceanSiteSize::HvDfaOceanSiteSize(std::uint64_t profileCount, std::uint64_t levelCount,
                                       std::uint64_t parameterCount)
    : profileCount(profileCount), levelCount(levelCount), parameterCount(parameterCount)
{
}

std::uint64_t HvDfaOceanSiteSize::Cells() const { return Times(profileCount, levelCount); }

std::uint64_t HvDfaOceanSiteSize::ParameterCells() const { return Times(Cells(), parameterCount); }

std::uint64_t HvDfaOceanSiteSize::Bytes() const
{
  // Without levels DEPTH still has one index.
  const std::uint64_t depths = levelCount > 0 ? levelCount : 1;
  std::uint64_t bytes = Times(profileCount, k_timeBytes + k_positionBytes);
  bytes = Plus(bytes, Times(depths, k_depthBytes));
  return Plus(bytes, Times(ParameterCells(), k_cellBytes));
}

void HvDfaOceanSiteSize::CheckGrid(std::uint64_t values) const
{
  // Every parameter gets the whole grid: the cells written are the grid's times the parameters.
  // Without values there is no parameter, so no grid variable: nothing but the coordinates.
  if (values == 0 || ParameterCells() <= Times(values, k_cellsPerValue))
    return;
  k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_gridTooLarge,
              std::to_string(profileCount) + " x " + std::to_string(levelCount) + " x " +
                  std::to_string(parameterCount) + " = " + std::to_string(ParameterCells()) + " cells, " +
                  std::to_string(values) + " values");
}

void HvDfaOceanSiteSize::CheckFreeSpace(const std::string& path, const std::string& shown) const
{
  struct statvfs system = {};
  // A file system that cannot tell its size (some virtual ones) is not refused: a full disk still
  // fails the write, on the failure road.
  if (statvfs(path.c_str(), &system) != 0 || system.f_blocks == 0)
  {
    errno = 0;
    return;
  }
  // The blocks kept for the administrator are not the conversion's to take.
  const std::uint64_t available = Times(system.f_bavail, system.f_frsize);
  const std::uint64_t bytes = Bytes();
  if (bytes <= available)
    return;
  k_unit.Fail(k_system, __LINE__, HvDfaErrorMsg::k_fileLargerThanFreeSpace,
              shown + " : " + std::to_string(bytes) + " bytes, " + std::to_string(available) + " free");
}
