#pragma once
// The plug-in's two exported functions.

#include "ffgl/FFGLTypes.h"

#if defined(_WIN32)
#define QS_EXPORT extern "C" __declspec(dllexport)
#else
#define QS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

QS_EXPORT FFResult plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance);
QS_EXPORT void SetLogCallback(LogCallbackFn callback);

// The stored host log function (never called by the plug-in).
LogCallbackFn StoredLogCallback();
