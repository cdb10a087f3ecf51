#pragma once
// What instance cycles leave behind in a GL context: the object names alive
// in it, by kind. The soak and the checker's lifecycle checks count the same
// way, so their verdicts agree.

#include <string>

namespace harness {

struct LiveGlObjects {
  int textures = 0, framebuffers = 0, buffers = 0, vertexArrays = 0, programsAndShaders = 0,
      queries = 0, renderbuffers = 0;
  bool operator==(const LiveGlObjects& o) const {
    return textures == o.textures && framebuffers == o.framebuffers && buffers == o.buffers &&
           vertexArrays == o.vertexArrays && programsAndShaders == o.programsAndShaders &&
           queries == o.queries && renderbuffers == o.renderbuffers;
  }
  bool operator!=(const LiveGlObjects& o) const { return !(*this == o); }
};

// Counts the names alive in the current context. Probes from 1 up to well
// past the highest next free name seen so far, so an object left behind
// shows however the driver hands out names (lowest free first, or always
// above the highest).
LiveGlObjects CountLiveGlObjects();

// "buffers +1, textures +2" for the kinds that differ; empty when none.
std::string DescribeGrowth(const LiveGlObjects& from, const LiveGlObjects& to);

// A stand-in for a plug-in's GL set-up on the current context: `programs`
// distinct programs compiled, linked and each drawn once into a small target
// (drivers that compile on first draw do their work there too), then all of
// it deleted. It costs the driver what that many programs cost, so a soak can
// set a plug-in's growth against it. False with a reason on failure.
bool CompileAndDrawPrograms(int programs, std::string* whyNot);

}  // namespace harness
