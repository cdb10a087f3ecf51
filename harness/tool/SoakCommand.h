#pragma once
// qsharness soak: resident memory and GL objects over many instance cycles,
// on one GL context and on fresh ones, against a reference that costs the
// GL driver what the plug-in's programs cost. The measuring is shared with
// the checker's lifecycle checks.

#include <string>

#include "Commands.h"
#include "gl/GlObjects.h"

namespace harness {
class PluginLoader;
}

namespace qstool {

int RunSoak(const Args& args);

struct SoakPlan {
  int cycles = 500, warmupCycles = 50;     // on one context
  int contexts = 50, warmupContexts = 10;  // each cycle on a fresh context
  bool print = true;                       // the tables on standard output
};

struct SoakOutcome {
  int programs = 0;  // programs alive in one instance: the reference compiles as many
  double plugOneMiB = 0, refOneMiB = 0, plugFreshMiB = 0, refFreshMiB = 0;  // growth after the warm-up
  harness::LiveGlObjects objectsAfterWarmup, objectsAtEnd;
  std::string objectGrowth;  // the kinds that grew on one context; empty when steady
  std::string memoryGrowth;  // why the resident growth is too much; empty when within bounds
  int measuredCycles = 0, measuredContexts = 0;
};

// Runs the plan on an initialised plug-in, making its own GL contexts.
// False with a reason when a cycle could not run at all.
bool MeasureSoak(const harness::PluginLoader& plugin, const SoakPlan& plan, SoakOutcome* outcome,
                 std::string* why);

}  // namespace qstool
