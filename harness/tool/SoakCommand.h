#pragma once
// qsharness soak: resident memory and GL objects over many instance cycles,
// on one GL context and on fresh ones, against a pass-through reference.

#include "Commands.h"

namespace qstool {

int RunSoak(const Args& args);

}  // namespace qstool
