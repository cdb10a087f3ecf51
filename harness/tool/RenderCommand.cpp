// qsharness render: the plug-in run as a host runs it, frame by frame at a
// fixed rate, with the results written as pictures or videos.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Commands.h"
#include "FrameSinks.h"
#include "Progress.h"
#include "RenderOptions.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "media/FrameSources.h"
#include "os/HostOs.h"
#include "settings/Preset.h"

namespace qstool {

namespace {

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "qsharness render: %s\n", message.c_str());
  return code;
}

std::string DefaultPluginPath() { return harness::ExecutableFolder() + harness::kPluginFileName; }

}  // namespace

// Sets up in the order the parts depend on: the source settles the size, the context comes before
// the plug-in and the host, and the sinks come last. Locals are destroyed in reverse order, so on
// every return the sinks go before the host, and the context outlives both the host and the
// plug-in.
int RunRender(const Args& args) {
  RenderOptions options;
  std::string why;
  if (const int code = ParseRenderOptions(args, &options, &why); code >= 0)
    return harness::ShowCommandLineOutcome("qsharness render", code, why);

  harness::Size size;
  auto source = harness::OpenFrameSource(options.host, options.fps, &size, &why);
  if (!source) return Fail(kExitFailed, why);
  const int width = size.width, height = size.height;

  // The plug-in's clock follows host time when this is present, so a render
  // is the same whatever the machine's speed.
  harness::SetEnvironmentVariable("FX_DEMO_CLOCK", "1");

  auto context = harness::GlContext::Create(&why);
  if (!context) return Fail(kExitFailed, "no OpenGL 4.1 context: " + why);
  const std::string pluginPath = options.host.plugin.empty() ? DefaultPluginPath() : options.host.plugin;
  auto plugin = harness::PluginLoader::Load(pluginPath, &why);
  if (!plugin) return Fail(kExitFailed, why);

  harness::FrameHostOptions hostOptions;
  hostOptions.width = width;
  hostOptions.height = height;
  auto host = harness::FrameHost::Create(*plugin, hostOptions, &why);
  if (!host) return Fail(kExitFailed, why);

  // A failure here or in the settings below is blamed on the command line, hence kExitUsage where
  // the other setup steps return kExitFailed.
  if (options.host.lumaKey && !host->Instance().Set("Mask_Source", "Luma Key", &why))
    return Fail(kExitUsage, "--key luma: " + why);
  if (!harness::ApplySettings(host->Instance(), options.host.settings, &why)) return Fail(kExitUsage, why);

  SinkSettings sinkSettings;
  sinkSettings.width = width;
  sinkSettings.height = height;
  sinkSettings.fps = options.fps;
  sinkSettings.frameCount = options.FrameCount();
  sinkSettings.checkerBackground = options.checkerBackground;
  sinkSettings.background = options.background;
  // Every sink is made before the first frame, so an output that is refused ends the command
  // before any rendering time is spent.
  std::vector<std::unique_ptr<FrameSink>> sinks;
  for (const auto& request : options.outputs) {
    auto sink = MakeOutputSink(request, sinkSettings, &why);
    if (!sink) return Fail(kExitFailed, why);
    sinks.push_back(std::move(sink));
  }
  if (!options.contactSheet.empty()) {
    auto sink = MakeContactSheetSink(options.contactSheet, sinkSettings, &why);
    if (!sink) return Fail(kExitFailed, why);
    sinks.push_back(std::move(sink));
  }

  const int frames = options.FrameCount();
  Progress progress(frames);
  bool warnedGl = false;
  for (int i = 0; i < frames; ++i) {
    // Taken from the index rather than summed step by step, so rounding errors do not build up; at
    // 30 fps, frame 45 is at 1.5 s.
    const double t = i / options.fps;
    harness::Image input;
    if (!source->Frame(i, t, &input, &why)) return Fail(kExitFailed, why);
    host->SetInput(input);
    const double beats = t * options.bpm / 60.0;
    // Position within a bar of four beats, as a fraction: at 120 bpm, t = 1.5 s is beat 3, which
    // gives 0.75.
    const float barPhase = static_cast<float>(std::fmod(beats, 4.0) / 4.0);
    if (host->Render(t, static_cast<float>(options.bpm), barPhase) != kFFSuccess)
      return Fail(kExitFailed, "the plug-in failed to render frame " + std::to_string(i));
    // Errors are fetched after each frame, but only the first frame that has any is reported, and
    // rendering goes on. The message's leading newline moves it off the progress bar's line.
    const auto errors = context->TakeErrors();
    if (!errors.empty() && !warnedGl) {
      std::fprintf(stderr, "\nqsharness render: warning: GL error in frame %d: %s\n", i, errors.front().c_str());
      warnedGl = true;
    }
    const harness::Image output = host->ReadOutput();
    for (auto& sink : sinks)
      if (!sink->Add(output, i, &why)) return Fail(kExitFailed, why);
    progress.Update(i + 1);
  }
  progress.Finish();

  // Reached only when every sink took every frame; a return before this destroys the sinks
  // unpublished, so no existing output is replaced.
  if (!CommitAll(sinks, &why)) return Fail(kExitFailed, why);
  for (const auto& sink : sinks) std::fprintf(stderr, "wrote %s\n", sink->Path().c_str());
  return kExitOk;
}

}  // namespace qstool
