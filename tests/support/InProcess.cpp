/*
 * Switches the plug-in's clock through the process environment and finds a parameter by searching
 * the registered names in order.
 */
#include "support/InProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testkit {

bool SetDemoClock() {
#ifdef _WIN32
  return _putenv_s("FX_DEMO_CLOCK", "1") == 0;
#else
  return setenv("FX_DEMO_CLOCK", "1", 1) == 0;
#endif
}

void SetParam(ffglqs::Plugin& instance, std::string_view name, float value) {
  const auto& params = instance.Params();
  for (FFUInt32 i = 0; i < params.size(); ++i) {
    if (params[i]->Name() == name) {
      // The position in Params() is also the index that SetParamFloat takes.
      instance.SetParamFloat(i, value);
      return;
    }
  }
  ADD_FAILURE() << "no parameter " << std::string(name);
}

}  // namespace testkit
