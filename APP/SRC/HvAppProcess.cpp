/*
 * Runs one process as three steps in order: Initialize, Compute, then Finish.
 */
#include "HvAppProcess.h"

HvAppProcess::HvAppProcess() : bad(1) { bad = 0; }

HvAppProcess::~HvAppProcess() = default;

void HvAppProcess::Run()
{
  Initialize();
  Compute();
  Finish();
}
