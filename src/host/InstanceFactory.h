#pragma once
// Makes one new instance of this plug-in's effect, with its complete parameter
// list. Stores it in *out and returns kFFSuccess, or kFFFail.

#include "ffgl/FFGLTypes.h"

class CFFGLPlugin;

FFResult CreatePluginInstance(CFFGLPlugin** out);
