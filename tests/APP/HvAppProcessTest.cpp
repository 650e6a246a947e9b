/*
 * Tests the step order of HvAppProcess::Run using a subclass that appends one letter per step and
 * can throw from Compute. A run calls Initialize, Compute and Finish in that order, and an error
 * thrown from Compute skips Finish and reaches the caller as the same value.
 */
#include <gtest/gtest.h>

#include <string>

#include "HvAppProcess.h"
#include "HvStcError.h"

namespace
{
// A frame that records its steps and can fail in Compute.
class Steps : public HvAppProcess
{
public:
  explicit Steps(bool failInCompute) : failInCompute(failInCompute) {}
  void Initialize() override { done += "I"; }
  void Compute() override
  {
    done += "C";
    if (failInCompute)
      throw HvStc_e_errorRaised;
  }
  void Finish() override { done += "F"; }

  int Bad() const { return bad; }

  bool failInCompute;
  std::string done;
};
} // namespace

TEST(HvAppProcessTest, RunsTheThreeStepsInOrder)
{
  Steps steps(false);
  EXPECT_EQ(steps.Bad(), 0);
  steps.Run();
  EXPECT_EQ(steps.done, "ICF");
}

TEST(HvAppProcessTest, AFailingStepStopsTheRunAndItsErrorPassesUnchanged)
{
  Steps steps(true);
  try
  {
    steps.Run();
    // Reached only if Run returned instead of throwing.
    FAIL() << "no exception";
  }
  catch (HvStc_e_Error error)
  {
    EXPECT_EQ(error, HvStc_e_errorRaised);
  }
  // "IC" without "F" shows that Finish never ran after Compute threw.
  EXPECT_EQ(steps.done, "IC");
}
