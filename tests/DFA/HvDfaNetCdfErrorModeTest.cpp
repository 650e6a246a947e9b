#include <gtest/gtest.h>

#include <string>

#include <netcdf.h>

#include "HvDfaNetCdfErrorMode.h"
#include "HvDfaTestNcDump.h"

namespace
{
using HvDfaNetCdfErrorModeTest = HvTest::NetCdfTest;

// The code of a call of the library's objects: what the library left, else the fallback when
// the call says it failed.
TEST_F(HvDfaNetCdfErrorModeTest, CallGivesTheCodeOfItsFailure)
{
  HvDfaNetCdfErrorMode::SilenceObjectInterface();
  const struct
  {
    bool ok;
    int left; // the code the library is left with
    int expected;
  } cases[] = {
      {true, NC_NOERR, NC_NOERR},
      {false, NC_NOERR, NC_ENOTVAR}, // failed without a code: the fallback
      {true, NC_EPERM, NC_EPERM},    // a code left by a call that still answered
      {false, NC_EEDGE, NC_EEDGE},
  };
  NcError::set_err(NC_EBADID); // a code from before the call does not count
  for (const auto& c : cases)
    EXPECT_EQ(HvDfaNetCdfErrorMode::Call(
                  [&] {
                    NcError::set_err(c.left);
                    return c.ok;
                  },
                  NC_ENOTVAR),
              c.expected)
        << c.ok << " " << c.left;
}

// In the silent mode a failure is kept twice: the most recent of the process, and on each file
// the one it has not reported yet.
TEST_F(HvDfaNetCdfErrorModeTest, SilentModeKeepsTheFailures)
{
  HvDfaNetCdfErrorMode::EnterSilentMode();
  HvDfaNetCdfErrorMode first;
  HvDfaNetCdfErrorMode second;
  first.Failed(NC_EEDGE, "a.nc");
  second.Failed(NC_EPERM, "b.nc");
  EXPECT_EQ(HvDfaNetCdfErrorMode::LastError(), NC_EPERM);
  EXPECT_EQ(first.TakePending(), NC_EEDGE);
  EXPECT_EQ(first.TakePending(), NC_NOERR);
  EXPECT_EQ(second.TakePending(), NC_EPERM);
  // Taking a file's failure leaves the process's most recent one.
  EXPECT_EQ(HvDfaNetCdfErrorMode::LastError(), NC_EPERM);

  // Back to the default mode: the next failure ends the process.
  HvDfaNetCdfErrorMode::Reset();
  EXPECT_EQ(HvDfaNetCdfErrorMode::LastError(), NC_NOERR);
  EXPECT_EXIT(first.Failed(NC_EEDGE, "a.nc"), testing::ExitedWithCode(3),
              "^NetCDF: Start\\+count exceeds dimension bound\n(.|\n)*00600109 .* : NetCDF: Start\\+count exceeds "
              "dimension bound : a.nc");
}
} // namespace
