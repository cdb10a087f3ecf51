#pragma once
// The plug-in's GL function loader, initialised once per process. The outcome
// of the first attempt is kept: a failure is never retried.

#include <GL/glew.h>

bool EnsureGlFunctionsLoaded();

// Reads pending GL errors from nextError until it reports none, at most
// kMaxGlErrorDrain of them. Returns how many it read.
constexpr int kMaxGlErrorDrain = 16;
int DrainGlErrors(GLenum (*nextError)());
