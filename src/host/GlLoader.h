#pragma once
// The plug-in's GL function loader, initialised once per process. The outcome
// of the first attempt is kept: a failure is never retried.

bool EnsureGlFunctionsLoaded();
