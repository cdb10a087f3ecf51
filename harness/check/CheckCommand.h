#pragma once
// qsharness check PLUGIN: the conformance check any FFGL 2.1 plug-in's
// author can run (Check.h).

#include "Commands.h"

namespace qstool {

int RunCheck(const Args& args);

}  // namespace qstool
