// qsharness soak: instance cycles as a host that runs all night makes them,
// and what they leave behind: the process's resident memory and the GL
// objects alive in the context. The same cycles with the pass-through
// reference in place of the plug-in give the host's and the GL driver's own
// share, so what the plug-in adds is the difference.

#include "SoakCommand.h"

#include <GL/glew.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Fixtures.h"
#include "GlContext.h"
#include "HostFrame.h"
#include "HostOs.h"
#include "PassThroughReference.h"
#include "PluginLoader.h"

namespace qstool {

namespace {

constexpr int kWidth = 160, kHeight = 90, kFramesPerCycle = 1;
constexpr int kWarmupCycles = 50;  // growth is measured from here on

struct SoakOptions {
  std::string plugin;
  int cycles = 500;
  int contexts = 50;
};

// Returns -1 to go on, or the exit code with the help or what is wrong in *text.
int ParseSoakOptions(const Args& args, SoakOptions* o, std::string* text) {
  auto command = harness::MakeCommandLine(
      "Instantiates, renders and deinstantiates the plug-in over and over, first on\n"
      "one GL context, then each time on a fresh context, and prints the resident\n"
      "memory and the GL objects alive in the context along the way. The same\n"
      "cycles with a pass-through reference instead of the plug-in show what the\n"
      "host and the GL driver keep on their own. Each cycle renders one frame at\n"
      "160x90 with \"Sand Dust\" debris on, so the debris objects come and go as well.",
      "qsharness soak");
  CLI::App& app = *command;
  harness::HostOptions host;
  harness::AddPluginOption(app, &host);
  app.add_option("--cycles", o->cycles, "cycles on one context (default 500)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000000).description(""));
  app.add_option("--contexts", o->contexts, "cycles on fresh contexts (default 50)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000000).description(""));
  const int code = harness::ParseCommandLine(app, args, text);
  o->plugin = host.plugin;
  return code;
}

double ResidentMiB() { return double(harness::ResidentBytes()) / (1024.0 * 1024.0); }

// GL objects alive in the current context, by kind.
struct LiveObjects {
  int textures = 0, framebuffers = 0, buffers = 0, vertexArrays = 0, programsAndShaders = 0,
      queries = 0;
  bool operator==(const LiveObjects& o) const {
    return textures == o.textures && framebuffers == o.framebuffers && buffers == o.buffers &&
           vertexArrays == o.vertexArrays && programsAndShaders == o.programsAndShaders &&
           queries == o.queries;
  }
};

// Counts names from 1 up to well past the highest next free name seen so
// far, so that an object left behind shows however the driver hands out
// names (lowest free first, or always above the highest).
LiveObjects CountLiveObjects() {
  static GLuint limit = 0;
  GLuint probe[5] = {};
  glGenTextures(1, &probe[0]);
  glGenFramebuffers(1, &probe[1]);
  glGenBuffers(1, &probe[2]);
  glGenVertexArrays(1, &probe[3]);
  glGenQueries(1, &probe[4]);
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  limit = std::max({limit, probe[0], probe[1], probe[2], probe[3], probe[4], shader});
  glDeleteTextures(1, &probe[0]);
  glDeleteFramebuffers(1, &probe[1]);
  glDeleteBuffers(1, &probe[2]);
  glDeleteVertexArrays(1, &probe[3]);
  glDeleteQueries(1, &probe[4]);
  glDeleteShader(shader);
  LiveObjects n;
  for (GLuint name = 1; name < limit + 4096; ++name) {
    n.textures += glIsTexture(name) == GL_TRUE;
    n.framebuffers += glIsFramebuffer(name) == GL_TRUE;
    n.buffers += glIsBuffer(name) == GL_TRUE;
    n.vertexArrays += glIsVertexArray(name) == GL_TRUE;
    n.programsAndShaders += glIsProgram(name) == GL_TRUE || glIsShader(name) == GL_TRUE;
    n.queries += glIsQuery(name) == GL_TRUE;
  }
  return n;
}

// One cycle on the current context; false with a reason when it failed.
using Cycle = std::function<bool(int cycle, std::string* why)>;

Cycle PluginCycle(const harness::PluginLoader& plugin) {
  return [&plugin](int cycle, std::string* why) {
    harness::FrameHostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    auto host = harness::FrameHost::Create(plugin, options, why);
    if (!host) return false;
    if (!host->Instance().Set("Material", "Sand Dust", why) ||
        !host->Instance().Set("Debris", 1.0f, why))
      return false;
    for (int f = 0; f < kFramesPerCycle; ++f) {
      const double t = cycle * 0.5 + f / 60.0;
      host->SetInput(harness::Performer(kWidth, kHeight, t));
      if (host->Render(t) != kFFSuccess) return *why = "a frame failed", false;
    }
    glFinish();
    return true;
  };
}

Cycle ReferenceCycle() {
  return [](int, std::string* why) {
    auto input = harness::InputTexture::Create(kWidth, kHeight);
    auto output = harness::HostFramebuffer::Create(kWidth, kHeight);
    auto reference = harness::PassThroughReference::Create(why);
    if (!input || !output || !reference) return false;
    for (int f = 0; f < kFramesPerCycle; ++f) {
      output->Bind();
      reference->Draw(input->Record());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
    return true;
  };
}

struct Growth {
  double residentMiB = 0.0;  // from the end of the warm-up to the last cycle
  bool objectsSteady = true;
};

// Cycles on one context, a row every 50 cycles.
bool SoakOneContext(const char* who, const Cycle& cycle, int cycles, Growth* growth,
                    std::string* why) {
  auto context = harness::GlContext::Create(why);
  if (!context) return false;
  std::printf("\n%s, %d cycles on one context:\n", who, cycles);
  std::printf("%7s %13s %9s %13s %8s %14s %19s %8s\n", "cycle", "resident MiB", "textures",
              "framebuffers", "buffers", "vertex arrays", "programs, shaders", "queries");
  auto row = [](int c) {
    const LiveObjects n = CountLiveObjects();
    std::printf("%7d %13.1f %9d %13d %8d %14d %19d %8d\n", c, ResidentMiB(), n.textures,
                n.framebuffers, n.buffers, n.vertexArrays, n.programsAndShaders, n.queries);
    std::fflush(stdout);
    return n;
  };
  row(0);
  LiveObjects afterWarmup;
  double warmResident = 0.0;
  for (int c = 1; c <= cycles; ++c) {
    if (!cycle(c, why)) return *why = "cycle " + std::to_string(c) + ": " + *why, false;
    for (const std::string& e : context->TakeErrors())
      std::fprintf(stderr, "qsharness soak: GL error in cycle %d: %s\n", c, e.c_str());
    if (c % 50 != 0 && c != cycles) continue;
    const LiveObjects n = row(c);
    if (c <= kWarmupCycles) {
      afterWarmup = n;
      warmResident = ResidentMiB();
    } else if (!(n == afterWarmup)) {
      growth->objectsSteady = false;
    }
  }
  growth->residentMiB = ResidentMiB() - warmResident;
  return true;
}

// Each cycle on a context of its own, made before and released after it.
bool SoakFreshContexts(const char* who, const Cycle& cycle, int cycles, Growth* growth,
                       std::string* why) {
  std::printf("\n%s, %d cycles each on a fresh context:\n%7s %13s\n", who, cycles, "cycle",
              "resident MiB");
  const int warmup = std::min(cycles, 10);
  double warmResident = 0.0;
  for (int c = 1; c <= cycles; ++c) {
    auto context = harness::GlContext::Create(why);
    if (!context) return false;
    if (!cycle(c, why)) return *why = "cycle " + std::to_string(c) + ": " + *why, false;
    context.reset();
    if (c == warmup) warmResident = ResidentMiB();
    if (c % 10 == 0 || c == cycles) {
      std::printf("%7d %13.1f\n", c, ResidentMiB());
      std::fflush(stdout);
    }
  }
  growth->residentMiB = ResidentMiB() - warmResident;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qsharness soak: %s\n", message.c_str());
  return kExitFailed;
}

}  // namespace

int RunSoak(const Args& args) {
  SoakOptions o;
  std::string why;
  if (const int code = ParseSoakOptions(args, &o, &why); code >= 0)
    return harness::ShowCommandLineOutcome("qsharness soak", code, why);
  const std::string path =
      o.plugin.empty() ? harness::ExecutableFolder() + harness::kPluginFileName : o.plugin;
  auto plugin = harness::PluginLoader::Load(path, &why);
  if (!plugin) return Fail(why);
  if (plugin->Initialise() != kFFSuccess) return Fail("the plug-in refused to initialise");

  std::printf("qsharness soak: %s\nresident memory at the start: %.1f MiB\n", path.c_str(),
              ResidentMiB());
  Growth plugOne, refOne, plugFresh, refFresh;
  if (!SoakOneContext("plug-in", PluginCycle(*plugin), o.cycles, &plugOne, &why) ||
      !SoakOneContext("reference", ReferenceCycle(), o.cycles, &refOne, &why) ||
      !SoakFreshContexts("plug-in", PluginCycle(*plugin), o.contexts, &plugFresh, &why) ||
      !SoakFreshContexts("reference", ReferenceCycle(), o.contexts, &refFresh, &why))
    return Fail(why);

  const int oneMeasured = std::max(0, o.cycles - kWarmupCycles);
  const int freshMeasured = std::max(0, o.contexts - std::min(o.contexts, 10));
  std::printf("\nresident growth after the warm-up (plug-in / reference):\n");
  std::printf("  one context, %d cycles:  %+.1f MiB / %+.1f MiB\n", oneMeasured,
              plugOne.residentMiB, refOne.residentMiB);
  std::printf("  fresh contexts, %d cycles:  %+.1f MiB / %+.1f MiB\n", freshMeasured,
              plugFresh.residentMiB, refFresh.residentMiB);
  std::printf("GL objects alive after the warm-up: %s\n",
              plugOne.objectsSteady && refOne.objectsSteady ? "the same at every row"
                                                            : "CHANGED");
  return kExitOk;
}

}  // namespace qstool
