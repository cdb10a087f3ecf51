// qsharness soak: instance cycles as a host that runs all night makes them,
// and what they leave behind: the process's resident memory and the GL
// objects alive in the context. The same cycles with a reference in place of
// the plug-in give the host's and the GL driver's own share, so what the
// plug-in adds is the difference. The reference compiles and draws as many
// programs as one instance of the plug-in keeps alive: a driver keeps some
// memory per program it has compiled in a context, and a one-shader
// reference would leave all of that on the plug-in's side of the account.

#include "SoakCommand.h"

#include <GL/glew.h>

#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/PassThroughReference.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "os/HostOs.h"

namespace qstool {

namespace {

constexpr int kWidth = 160, kHeight = 90;
// Growth the driver and the allocator show from run to run with nothing
// leaking, and the least a leak must add per cycle to count.
constexpr double kNoiseMiB = 2.0;
constexpr double kLeakPerCycleKiB = 16.0, kLeakPerContextKiB = 64.0;

struct SoakOptions {
  std::string plugin;
  SoakPlan plan;
};

// Returns -1 to go on, or the exit code with the help or what is wrong in *text.
int ParseSoakOptions(const Args& args, SoakOptions* o, std::string* text) {
  auto command = harness::MakeCommandLine(
      "Instantiates, renders and deinstantiates the plug-in over and over, first on\n"
      "one GL context, then each time on a fresh context, and prints the resident\n"
      "memory and the GL objects alive in the context along the way. The same\n"
      "cycles with a reference that compiles as many programs as the plug-in show\n"
      "what the host and the GL driver keep on their own. Each cycle renders one\n"
      "frame at 160x90 (with \"Sand Dust\" debris on, when the plug-in has it).\n"
      "Exits with 1 when the plug-in's memory or GL objects grow.",
      "qsharness soak");
  CLI::App& app = *command;
  harness::HostOptions host;
  harness::AddPluginOption(app, &host);
  app.add_option("--cycles", o->plan.cycles, "cycles on one context (default 500)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000000).description(""));
  app.add_option("--contexts", o->plan.contexts, "cycles on fresh contexts (default 50)")
      ->type_name("N")
      ->check(CLI::Range(1, 100000000).description(""));
  const int code = harness::ParseCommandLine(app, args, text);
  o->plugin = host.plugin;
  // Short runs warm up for a fifth of their cycles, and always for the
  // first, where the driver sets itself up for the process.
  o->plan.warmupCycles = std::clamp(o->plan.cycles / 5, 1, o->plan.warmupCycles);
  o->plan.warmupContexts = std::clamp(o->plan.contexts / 5, 1, o->plan.warmupContexts);
  return code;
}

// Resident memory in MiB once the allocator has handed back what is free:
// the C library keeps freed heap (much of it from the driver's compiles, in
// the arenas of its compiler threads) until asked, and that would count as
// growth wherever the high-water mark happened to be reached.
double ResidentMiB() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return double(harness::ResidentBytes()) / (1024.0 * 1024.0);
}

// One cycle on the current context; false with a reason when it failed.
using Cycle = std::function<bool(int cycle, std::string* why)>;

Cycle PluginCycle(const harness::PluginLoader& plugin, int* programs) {
  return [&plugin, programs](int cycle, std::string* why) {
    harness::FrameHostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    auto host = harness::FrameHost::Create(plugin, options, why);
    if (!host) return false;
    // Our plug-in's debris objects come and go with the instance too.
    harness::PluginInstance& instance = host->Instance();
    if (instance.IndexOf("Material") && instance.IndexOf("Debris") &&
        (!instance.Set("Material", "Sand Dust", why) || !instance.Set("Debris", 1.0f, why)))
      return false;
    const double t = cycle * 0.5;
    host->SetInput(harness::Performer(kWidth, kHeight, t));
    if (host->Render(t) != kFFSuccess) return *why = "a frame failed", false;
    if (programs && *programs < 0) {
      int n = 0;
      for (GLuint name = 1; name < 65536; ++name) n += glIsProgram(name) == GL_TRUE;
      *programs = n;
    }
    glFinish();
    return true;
  };
}

Cycle ReferenceCycle(const int* programs) {
  return [programs](int, std::string* why) {
    auto input = harness::InputTexture::Create(kWidth, kHeight);
    auto output = harness::HostFramebuffer::Create(kWidth, kHeight);
    auto reference = harness::PassThroughReference::Create(why);
    if (!input || !output || !reference) return false;
    output->Bind();
    reference->Draw(input->Record());
    const bool ok = harness::CompileAndDrawPrograms(std::max(0, *programs - 1), why);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
    return ok;
  };
}

struct Phase {
  // Resident growth from the end of the warm-up to the middle of the
  // measured cycles, and from there to the last.
  double firstHalfMiB = 0.0, secondHalfMiB = 0.0;
  double TotalMiB() const { return firstHalfMiB + secondHalfMiB; }
  harness::LiveGlObjects afterWarmup, atEnd;
  bool objectsSteady = true;
};

// Cycles on one context, a row every 50 cycles (and at the warm-up's end).
bool SoakOneContext(const char* who, const Cycle& cycle, const SoakPlan& plan, Phase* phase,
                    std::string* why) {
  auto context = harness::GlContext::Create(why);
  if (!context) return false;
  if (plan.print) {
    std::printf("\n%s, %d cycles on one context:\n", who, plan.cycles);
    std::printf("%7s %13s %9s %13s %8s %14s %19s %8s %14s\n", "cycle", "resident MiB", "textures",
                "framebuffers", "buffers", "vertex arrays", "programs, shaders", "queries",
                "renderbuffers");
  }
  auto row = [&plan](int c) {
    const harness::LiveGlObjects n = harness::CountLiveGlObjects();
    if (plan.print) {
      std::printf("%7d %13.1f %9d %13d %8d %14d %19d %8d %14d\n", c, ResidentMiB(), n.textures,
                  n.framebuffers, n.buffers, n.vertexArrays, n.programsAndShaders, n.queries,
                  n.renderbuffers);
      std::fflush(stdout);
    }
    return n;
  };
  row(0);
  double warmResident = ResidentMiB(), midResident = 0.0;
  const int middle = plan.warmupCycles + (plan.cycles - plan.warmupCycles) / 2;
  for (int c = 1; c <= plan.cycles; ++c) {
    if (!cycle(c, why)) return *why = "cycle " + std::to_string(c) + ": " + *why, false;
    for (const std::string& e : context->TakeErrors())
      std::fprintf(stderr, "qsharness soak: GL error in cycle %d: %s\n", c, e.c_str());
    if (c == middle) midResident = ResidentMiB();
    if (c % 50 != 0 && c != plan.cycles && c != plan.warmupCycles) continue;
    const harness::LiveGlObjects n = row(c);
    if (c <= plan.warmupCycles) {
      phase->afterWarmup = n;
      warmResident = ResidentMiB();
    } else if (n != phase->afterWarmup) {
      phase->objectsSteady = false;
    }
    phase->atEnd = n;
  }
  if (middle <= plan.warmupCycles) midResident = warmResident;
  phase->firstHalfMiB = midResident - warmResident;
  phase->secondHalfMiB = ResidentMiB() - midResident;
  return true;
}

// Each cycle on a context of its own, made before and released after it.
bool SoakFreshContexts(const char* who, const Cycle& cycle, const SoakPlan& plan, Phase* phase,
                       std::string* why) {
  if (plan.print)
    std::printf("\n%s, %d cycles each on a fresh context:\n%7s %13s\n", who, plan.contexts, "cycle",
                "resident MiB");
  double warmResident = ResidentMiB(), midResident = 0.0;
  const int middle = plan.warmupContexts + (plan.contexts - plan.warmupContexts) / 2;
  for (int c = 1; c <= plan.contexts; ++c) {
    auto context = harness::GlContext::Create(why);
    if (!context) return false;
    if (!cycle(c, why)) return *why = "cycle " + std::to_string(c) + ": " + *why, false;
    context.reset();
    if (c == plan.warmupContexts) warmResident = ResidentMiB();
    if (c == middle) midResident = ResidentMiB();
    if (plan.print && (c <= 3 || c % 10 == 0 || c == plan.contexts)) {
      std::printf("%7d %13.1f\n", c, ResidentMiB());
      std::fflush(stdout);
    }
  }
  if (middle <= plan.warmupContexts) midResident = warmResident;
  phase->firstHalfMiB = midResident - warmResident;
  phase->secondHalfMiB = ResidentMiB() - midResident;
  return true;
}

// Why the plug-in's growth beyond the reference's counts as a leak; empty
// when it does not. A leak goes on growing: the growth must pass its bound
// in both halves of the measured cycles, because an allocator that keeps
// freed memory for itself (Wine's and the C library's do) grows once and
// then levels off.
std::string MemoryVerdict(const char* where, const Phase& plug, const Phase& ref, int measured,
                          double leakKiBPerCycle) {
  // A reference that happened to shrink says nothing about the plug-in.
  const double first = plug.firstHalfMiB - std::max(0.0, ref.firstHalfMiB);
  const double second = plug.secondHalfMiB - std::max(0.0, ref.secondHalfMiB);
  const double halfBound = std::max(kNoiseMiB, leakKiBPerCycle * measured / 1024.0) / 2.0;
  if (measured < 2 || first <= halfBound || second <= halfBound) return "";
  const double extraMiB = first + second;
  char text[240];
  std::snprintf(text, sizeof text, "%s: resident memory grew %.1f MiB over %d cycles (%.0f KiB a cycle, "
                "%.1f and %.1f MiB in each half) beyond the reference's %+.1f MiB",
                where, extraMiB, measured, extraMiB * 1024.0 / measured, first, second, ref.TotalMiB());
  return text;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "qsharness soak: %s\n", message.c_str());
  return kExitFailed;
}

}  // namespace

bool MeasureSoak(const harness::PluginLoader& plugin, const SoakPlan& plan, SoakOutcome* out,
                 std::string* why) {
  Phase plugOne, refOne, plugFresh, refFresh;
  out->programs = -1;  // counted in the plug-in's first cycle
  if (!SoakOneContext("plug-in", PluginCycle(plugin, &out->programs), plan, &plugOne, why) ||
      !SoakOneContext("reference", ReferenceCycle(&out->programs), plan, &refOne, why) ||
      !SoakFreshContexts("reference", ReferenceCycle(&out->programs), plan, &refFresh, why) ||
      !SoakFreshContexts("plug-in", PluginCycle(plugin, nullptr), plan, &plugFresh, why))
    return false;
  out->plugOneMiB = plugOne.TotalMiB();
  out->refOneMiB = refOne.TotalMiB();
  out->plugFreshMiB = plugFresh.TotalMiB();
  out->refFreshMiB = refFresh.TotalMiB();
  out->objectsAfterWarmup = plugOne.afterWarmup;
  out->objectsAtEnd = plugOne.atEnd;
  out->measuredCycles = plan.cycles - plan.warmupCycles;
  out->measuredContexts = plan.contexts - plan.warmupContexts;
  out->objectGrowth = plugOne.objectsSteady ? "" : harness::DescribeGrowth(plugOne.afterWarmup, plugOne.atEnd);
  if (!plugOne.objectsSteady && out->objectGrowth.empty()) out->objectGrowth = "changed between rows";
  std::string memory = MemoryVerdict("one context", plugOne, refOne, out->measuredCycles, kLeakPerCycleKiB);
  const std::string fresh = MemoryVerdict("fresh contexts", plugFresh, refFresh, out->measuredContexts,
                                          kLeakPerContextKiB);
  if (!fresh.empty()) memory += (memory.empty() ? "" : "; ") + fresh;
  out->memoryGrowth = memory;
  return true;
}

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
  SoakOutcome s;
  if (!MeasureSoak(*plugin, o.plan, &s, &why)) return Fail(why);

  std::printf("\nthe reference compiles and draws %d programs a cycle, as many as one instance keeps\n",
              s.programs);
  std::printf("resident growth after the warm-up (plug-in / reference):\n");
  std::printf("  one context, %d cycles:  %+.1f MiB / %+.1f MiB\n", s.measuredCycles, s.plugOneMiB,
              s.refOneMiB);
  std::printf("  fresh contexts, %d cycles:  %+.1f MiB / %+.1f MiB\n", s.measuredContexts, s.plugFreshMiB,
              s.refFreshMiB);
  std::printf("GL objects alive after the warm-up: %s\n",
              s.objectGrowth.empty() ? "the same at every row" : ("GREW (" + s.objectGrowth + ")").c_str());
  if (s.objectGrowth.empty() && s.memoryGrowth.empty()) {
    std::printf("verdict: nothing grows\n");
    return kExitOk;
  }
  if (!s.memoryGrowth.empty()) std::printf("memory: %s\n", s.memoryGrowth.c_str());
  std::printf("verdict: the plug-in leaks\n");
  return kExitFailed;
}

}  // namespace qstool
