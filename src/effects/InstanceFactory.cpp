// The plug-in's instance factory. Every instance, the prototype included, is
// a new effect object carrying its complete parameter list.

#include "host/InstanceFactory.h"

#include <new>

#include "effects/sand/DORO_Sand.h"

FFResult CreatePluginInstance(CFFGLPlugin** out) {
  if (!out) return kFFFail;
  *out = new (std::nothrow) DORO_Sand();
  return *out ? kFFSuccess : kFFFail;
}
