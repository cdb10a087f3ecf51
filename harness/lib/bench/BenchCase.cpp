#include "bench/BenchCase.h"

#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bench/BenchStats.h"
#include "bench/PassThroughReference.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "os/HostOs.h"
#include "settings/Preset.h"
#include "settings/TextLines.h"

namespace harness {
namespace bench {

namespace {

constexpr float kBpm = 120.0f;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* GlText(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "unknown";
}

}  // namespace

int RunBenchCase(const BenchOptions& o, const std::string& pluginPath, std::FILE* out) {
  auto fail = [&](const std::string& why) {
    std::fprintf(out, "bench-error %s\n", why.c_str());
    std::fflush(out);
    return 1;
  };
  // A setting the plug-in refuses is the command line's mistake, which the
  // parent reports as such.
  auto refuse = [&](const std::string& why) {
    std::fprintf(out, "bench-refused %s\n", why.c_str());
    std::fflush(out);
    return 2;
  };
  if (o.sizes.size() != 1) return fail("a case runs exactly one size");
  const Size size = o.sizes[0];

  // The switches are read by the plug-in as it loads or first renders. Host
  // time drives its clock, so every run sees the same pictures. The detail
  // line gives the table the debris stage's binning on its own.
  SetEnvironmentVariable("FX_DEMO_CLOCK", "1");
  if (o.passTimes) {
    SetEnvironmentVariable("FX_PASS_TIMES", "1");
    SetEnvironmentVariable(kPassDetailSwitch, "1");
  }

  // A switch measures what a newly needed program costs the first time: Mesa's
  // on-disk cache would hand back the code an earlier run compiled.
  if (!o.switches.empty()) SetEnvironmentVariable("MESA_SHADER_CACHE_DISABLE", "true");

  std::string why;
  auto context = GlContext::Create(&why);
  if (!context) return fail("no OpenGL 4.1 context: " + why);
  auto plugin = PluginLoader::Load(pluginPath, &why);
  if (!plugin) return fail(why);
  FrameHostOptions hostOptions;
  hostOptions.width = size.width;
  hostOptions.height = size.height;
  // The picture's own size, or the next power of two (0) with --pad.
  hostOptions.hardwareWidth = o.pad ? 0 : size.width;
  hostOptions.hardwareHeight = o.pad ? 0 : size.height;
  bool refused = false;  // a setting, which the parent reports as the command line's mistake
  auto makeHost = [&](const PluginLoader& build) -> std::unique_ptr<FrameHost> {
    auto h = FrameHost::Create(build, hostOptions, &why);
    if (!h) return nullptr;
    refused = true;
    if (o.debris && !ApplySettings(h->Instance(), DebrisSettings(), &why)) return nullptr;
    if (!ApplySettings(h->Instance(), o.host.settings, &why)) return nullptr;
    refused = false;
    return h;
  };
  auto host = makeHost(*plugin);
  if (!host && refused) return refuse(why);
  if (!host) return fail(why);
  // Each frame is set against the pass-through reference, or against
  // another build given the same settings, input and time.
  std::unique_ptr<PassThroughReference> reference;
  std::unique_ptr<PluginLoader> otherBuild;
  std::unique_ptr<FrameHost> other;
  if (o.against.empty()) {
    reference = PassThroughReference::Create(&why);
    if (!reference) return fail(why);
  } else {
    otherBuild = PluginLoader::Load(o.against, &why);
    if (!otherBuild) return fail("--against: " + why);
    other = makeHost(*otherBuild);
    if (!other) return fail("--against: " + why);
  }

  std::fprintf(out, "bench-renderer %s, OpenGL %s\n", GlText(GL_RENDERER), GlText(GL_VERSION));
  std::fflush(out);
  context->TakeErrors();

  bool reportedGlError = false;
  const int total = o.warmup + o.frames;
  for (int i = 0; i < total; ++i) {
    const double t = i / kHostFps;
    const float barPhase = static_cast<float>(std::fmod(t * kBpm / 60.0, 4.0) / 4.0);
    // Input generation and upload belong to the host's side and stay out of
    // both measurements; the GPU starts each frame idle.
    if (i == o.warmup && !o.switches.empty()) {
      if (!ApplySettings(host->Instance(), o.switches, &why)) return refuse(why);
      if (other && !ApplySettings(other->Instance(), o.switches, &why)) return fail("--against: " + why);
    }
    const Image picture = Performer(size.width, size.height, t);
    host->SetInput(picture);
    if (other) other->SetInput(picture);
    glFinish();

    auto timeFrame = [&](FrameHost& h) {
      const Clock::time_point start = Clock::now();
      h.SendTime(t, kBpm, barPhase);
      h.BindHostFramebuffer();
      const FFResult result = h.ProcessFrame();
      glFinish();
      return result == kFFSuccess ? MsSince(start) : -1.0;
    };
    const std::string pluginFailed = "the plug-in failed frame " + std::to_string(i);
    double pluginMs = 0, baselineMs = 0;
    if (reference) {
      // A failed frame stops the case before the reference draws.
      pluginMs = timeFrame(*host);
      if (pluginMs < 0) return fail(pluginFailed);
      const Clock::time_point baselineStart = Clock::now();
      host->BindHostFramebuffer();
      reference->Draw(host->Input().Record());
      glFinish();
      baselineMs = MsSince(baselineStart);
    } else if (i % 2 == 0) {
      // Each build goes first on every other frame, so that neither always
      // finds the caches as the other left them.
      pluginMs = timeFrame(*host);
      baselineMs = timeFrame(*other);
    } else {
      baselineMs = timeFrame(*other);
      pluginMs = timeFrame(*host);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (pluginMs < 0) return fail(pluginFailed);
    if (baselineMs < 0) return fail("--against: the other build failed frame " + std::to_string(i));

    const auto errors = context->TakeErrors();
    if (!errors.empty() && !reportedGlError) {
      std::fprintf(out, "bench-gl-error frame %d: %s\n", i, errors.front().c_str());
      reportedGlError = true;
    }
    std::fprintf(out, "%s %d %.4f %.4f\n", i < o.warmup ? "bench-warmup" : "bench-frame", i, pluginMs,
                 baselineMs);
    std::fflush(out);
  }
  return 0;
}

std::optional<CaseEvent> ParseCaseLine(const std::string& line) {
  struct Prefix {
    const char* text;
    CaseEvent::Kind kind;
  };
  static const Prefix kPrefixes[] = {{"bench-renderer ", CaseEvent::Kind::kRenderer},
                                     {"bench-warmup ", CaseEvent::Kind::kWarmup},
                                     {"bench-frame ", CaseEvent::Kind::kFrame},
                                     {"bench-gl-error ", CaseEvent::Kind::kGlError},
                                     {"bench-error ", CaseEvent::Kind::kError},
                                     {"bench-refused ", CaseEvent::Kind::kRefused}};
  for (const Prefix& p : kPrefixes) {
    const std::size_t n = std::strlen(p.text);
    if (line.compare(0, n, p.text) != 0) continue;
    CaseEvent e;
    e.kind = p.kind;
    e.text = WithoutLineEnd(line.substr(n));
    if (p.kind == CaseEvent::Kind::kWarmup || p.kind == CaseEvent::Kind::kFrame) {
      char* end = nullptr;
      const char* s = e.text.c_str();
      const long frame = std::strtol(s, &end, 10);
      if (end == s) return std::nullopt;
      s = end;
      e.pluginMs = std::strtod(s, &end);
      if (end == s) return std::nullopt;
      s = end;
      e.baselineMs = std::strtod(s, &end);
      if (end == s) return std::nullopt;
      e.frame = static_cast<int>(frame);
    }
    return e;
  }
  return std::nullopt;
}

}  // namespace bench
}  // namespace harness
