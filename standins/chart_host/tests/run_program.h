// Whole runs of the programs, as the stand-ins' tests make them.
#pragma once

#include "standins/common/testing/child_process.h"

namespace bz::chart_host::testing {

using standins::testing::ProgramCall;
using standins::testing::ProgramRun;
using standins::testing::RunProgram;

}  // namespace bz::chart_host::testing
