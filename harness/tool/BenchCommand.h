#pragma once
// qsharness bench: frame times of the plug-in against a pass-through
// reference, and the plug-in's own per-stage GPU times, per output size.

#include "Commands.h"

namespace qstool {

int RunBench(const Args& args);

}  // namespace qstool
