// qsharness bench: for each output size, the plug-in's whole-frame time set
// against a pass-through reference driven the same way, and the per-stage
// GPU times the plug-in itself prints when FX_PASS_TIMES is set, so the
// figures here are the ones a user sees in the field. With --against, the
// reference is another build of the plug-in, and the two are compared
// frame by frame.
//
// Each size runs in a child process of this command ("bench --case WxH"):
// the plug-in is then loaded fresh with the switches set, its timing windows
// start at the first frame of the size, and its error stream is read apart
// from ours.

#include "BenchCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCase.h"
#include "bench/BenchOptions.h"
#include "bench/BenchStats.h"
#include "os/HostOs.h"
#include "settings/TextLines.h"

namespace qstool {

using harness::bench::BenchOptions;
using harness::bench::CaseEvent;
using harness::bench::PassTimes;
using harness::bench::Size;

namespace {

struct CaseResult {
  Size size;
  std::string label;  // the size, and the show time when --at gives one
  int warmup = 0;
  int frames = 0;  // measured frames asked for
  std::string renderer;
  // The baseline: the pass-through reference, or the other build (--against).
  std::vector<double> pluginMs, baselineMs;
  std::vector<PassTimes> windows;
  std::string glError;
  std::string error;  // empty when the case completed
  std::string refused;  // a setting the plug-in refused, as the command line's mistake
  double seconds = 0;
};

// Shows how far a case has got: redrawn in place on a terminal, a line at the
// start and the end elsewhere.
class CaseProgress {
 public:
  CaseProgress(const Size& size, int total) : size_(size), total_(total), terminal_(harness::StandardErrorIsTerminal()) {
    if (!terminal_) std::fprintf(stderr, "bench %s: %d frames...\n", harness::bench::SizeText(size).c_str(), total);
  }
  void Update(int done) {
    if (!terminal_) return;
    std::fprintf(stderr, "\rbench %s: frame %d/%d", harness::bench::SizeText(size_).c_str(), done, total_);
    std::fflush(stderr);
  }
  void Finish(double seconds) {
    // Padded so that it covers the longer progress line it replaces.
    std::fprintf(stderr, "%sbench %s: done in %.1f s%s\n", terminal_ ? "\r" : "",
                 harness::bench::SizeText(size_).c_str(), seconds, terminal_ ? "          " : "");
  }

 private:
  Size size_;
  int total_;
  bool terminal_;
};

void HandleLine(const std::string& line, CaseResult* r, CaseProgress* progress) {
  if (auto times = harness::bench::ParsePassTimesLine(line)) {
    r->windows.push_back(*times);
    return;
  }
  // The detail line belongs to the window printed just before it.
  if (auto detail = harness::bench::ParsePassDetailLine(line)) {
    if (!r->windows.empty()) harness::bench::AddPassDetail(&r->windows.back(), *detail);
    return;
  }
  const auto e = harness::bench::ParseCaseLine(line);
  if (!e) {
    // Anything else the child prints (a shader error, say) is the user's to see.
    std::fprintf(stderr, "%s\n", line.c_str());
    return;
  }
  switch (e->kind) {
    case CaseEvent::Kind::kRenderer: r->renderer = e->text; break;
    case CaseEvent::Kind::kWarmup: progress->Update(e->frame + 1); break;
    case CaseEvent::Kind::kFrame:
      r->pluginMs.push_back(e->pluginMs);
      r->baselineMs.push_back(e->baselineMs);
      progress->Update(e->frame + 1);
      break;
    case CaseEvent::Kind::kGlError: r->glError = e->text; break;
    case CaseEvent::Kind::kError: r->error = e->text; break;
    case CaseEvent::Kind::kRefused: r->error = r->refused = e->text; break;
  }
}

CaseResult RunCaseInChild(const BenchOptions& o, const Size& size, const std::string& label) {
  CaseResult r;
  r.size = size;
  r.label = label;
  r.warmup = o.warmup;
  r.frames = harness::bench::MeasuredFrames(o, size);
  std::vector<std::string> argv = {harness::ExecutableFolder() + "qsharness", "bench"};
  for (auto& a : harness::bench::CaseArguments(o, size, r.frames)) argv.push_back(std::move(a));

  const auto start = std::chrono::steady_clock::now();
  CaseProgress progress(size, o.warmup + r.frames);
  std::string why;
  auto child = harness::ChildProcess::Start(argv, harness::ChildProcess::Pipe::kReadFromChild, &why,
                                            /*mergeStandardError=*/true);
  if (!child) {
    r.error = "cannot start the case: " + why;
    return r;
  }
  harness::LineSplitter lines;
  auto handle = [&](const std::string& line) { HandleLine(harness::WithoutLineEnd(line), &r, &progress); };
  char c = 0;
  while (child->ReadExactly(&c, 1)) lines.Feed(&c, 1, handle);
  lines.Finish(handle);
  const int code = child->Finish();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  progress.Finish(r.seconds);
  if (r.error.empty() && code != 0) r.error = "the case ended with exit code " + std::to_string(code);
  if (r.error.empty() && static_cast<int>(r.pluginMs.size()) != r.frames)
    r.error = "the case reported " + std::to_string(r.pluginMs.size()) + " of " + std::to_string(r.frames) +
              " frames";
  return r;
}

std::string SettingsText(const BenchOptions& o) {
  std::string text;
  auto add = [&](const std::string& name, const std::string& value) {
    text += (text.empty() ? "" : ", ") + name + "=" + value;
  };
  if (o.debris)
    for (const auto& s : harness::bench::DebrisSettings()) add(s.name, s.value);
  for (const auto& s : o.host.settings) add(s.name, s.value);
  return text.empty() ? "default parameters" : "default parameters but " + text;
}

void PrintHeader(const BenchOptions& o, const std::string& pluginPath, const std::string& renderer) {
  std::printf("qsharness bench: %s\n", pluginPath.c_str());
  std::printf("case:     %s%s\n", o.debris ? "debris, " : "", SettingsText(o).c_str());
  std::printf("input:    the built-in performer, moving, in a %s texture; host time at %.0f fps\n",
              o.pad ? "power-of-two" : "picture-sized", harness::bench::kHostFps);
  std::printf("renderer: %s; %u hardware threads\n", renderer.empty() ? "unknown" : renderer.c_str(),
              std::thread::hardware_concurrency());
  std::printf("timing:   wall clock per frame between glFinish calls (the GPU is idle when a frame\n"
              "          starts and has finished when it ends); input generation and upload excluded\n");
  std::printf("          plug-in pass timing %s\n",
              o.passTimes            ? "on (FX_PASS_TIMES, FX_PASS_TIMES_DETAIL): its stage queries run in\n"
                                       "          every plug-in frame"
              : o.against.empty()    ? "off"
                                     : "off (with --against both builds would print their stages)");
  if (o.against.empty())
    std::printf("reference: one copy shader drawing the input into the host framebuffer\n\n");
  else
    std::printf("against:  %s, given the same settings, input and time; the two builds take\n"
                "          turns going first\n\n",
                o.against.c_str());
}

// Frame by frame, the plug-in's time minus the other build's.
void PrintPairedTable(const std::vector<CaseResult>& results) {
  if (std::none_of(results.begin(), results.end(), [](const CaseResult& r) { return !r.pluginMs.empty(); }))
    return;
  std::printf("Plug-in minus other build, ms per frame (mean of the paired differences)\n");
  std::printf("%-15s %6s  %8s %14s\n", "size", "frames", "mean", "standard error");
  for (const CaseResult& r : results) {
    if (r.pluginMs.empty()) continue;
    const auto d = harness::bench::Paired(r.pluginMs, r.baselineMs);
    std::printf("%-15s %6d  %8.2f %14.2f\n", r.label.c_str(), d.count, d.mean,
                d.standardError);
  }
  std::printf("\n");
}

void PrintFrameTable(const BenchOptions& o, const std::vector<CaseResult>& results) {
  const bool builds = !o.against.empty();
  // Two builds' ratio sits near 1: it needs more digits than the reference's.
  const char* ratioFormat = builds ? "   %7.3fx %7.3fx\n" : "   %7.1fx %7.1fx\n";
  std::printf("Frame time, ms         plug-in                      %s\n",
              builds ? "other build                plug-in / other build"
                     : "reference                  plug-in / reference");
  std::printf("%-15s %6s  %8s %8s %8s   %8s %8s %8s   %8s %8s\n", "size", "frames", "mean", "median", "p95",
              "mean", "median", "p95", "mean", "median");
  for (const CaseResult& r : results) {
    const std::string& size = r.label;
    if (!r.error.empty() && r.pluginMs.empty()) {
      std::printf("%-15s failed: %s\n", size.c_str(), r.error.c_str());
      continue;
    }
    const auto p = harness::bench::Summarise(r.pluginMs);
    const auto q = harness::bench::Summarise(r.baselineMs);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("%-15s %6d  %8.2f %8.2f %8.2f   %8.2f %8.2f %8.2f", size.c_str(), p.count, p.mean, p.median,
                p.p95, q.mean, q.median, q.p95);
    std::printf(ratioFormat, ratio(p.mean, q.mean), ratio(p.median, q.median));
    if (!r.error.empty()) std::printf("%-15s incomplete: %s\n", "", r.error.c_str());
    if (!o.switches.empty() && !r.pluginMs.empty()) {
      const auto worst = std::max_element(r.pluginMs.begin(), r.pluginMs.end());
      std::printf("%-15s after the switch: slowest frame %.2f ms (measured frame %d), %.2fx the median\n",
                  "", *worst, int(worst - r.pluginMs.begin()) + 1, ratio(*worst, p.median));
    }
  }
  for (const CaseResult& r : results)
    if (!r.glError.empty())
      std::printf("GL error at %s: %s\n", r.label.c_str(), r.glError.c_str());
  std::printf("\n");
  if (builds) PrintPairedTable(results);
}

// The columns are the stages the plug-in printed, then the parts its detail
// line split off them; a header line goes before the first case and before
// any case whose columns differ from the last.
void PrintStageTable(const std::vector<CaseResult>& results) {
  std::printf("GPU time per stage, ms per frame (the plug-in's \"passes ms\" lines, %d-frame averages)\n",
              harness::bench::kPassWindow);
  std::vector<std::string> header;
  std::vector<std::string> parts;  // the detail line's labels seen
  bool headerPrinted = false;
  auto printHeader = [&](const std::vector<std::string>& labels) {
    std::printf("%-15s", "size");
    for (const std::string& label : labels) std::printf(" %8s", label.c_str());
    std::printf(" %8s  %s\n", "sum", "windows");
    header = labels;
    headerPrinted = true;
  };
  for (const CaseResult& r : results) {
    const auto choice = harness::bench::ChooseWindows(static_cast<int>(r.windows.size()), r.warmup);
    if (choice.count == 0) {
      if (!headerPrinted) printHeader({});
      std::printf("%-15s no pass-times line from the plug-in\n", r.label.c_str());
      continue;
    }
    const PassTimes t = harness::bench::MeanPassTimes(r.windows, choice);
    if (!headerPrinted || t.labels != header) printHeader(t.labels);
    std::printf("%-15s", r.label.c_str());
    for (double ms : t.ms) std::printf(" %8.3f", ms);
    std::printf(" %8.3f  %d%s\n", harness::bench::StageSum(t), choice.count,
                choice.includesWarmup ? " (with the warm-up frames)" : "");
    for (std::size_t k = t.labels.size() - t.parts; k < t.labels.size(); ++k)
      if (std::find(parts.begin(), parts.end(), t.labels[k]) == parts.end()) parts.push_back(t.labels[k]);
  }
  // A part's column repeats time that its stage's column already holds.
  for (const std::string& part : parts)
    std::printf("%s: a part of the stage its name begins with, already in that stage's time and left "
                "out of the sum\n",
                part.c_str());
  std::printf("\n");
}

}  // namespace

int RunBench(const Args& args) {
  BenchOptions options;
  std::string why;
  if (const int code = harness::bench::ParseBenchOptions(args, &options, &why); code >= 0)
    return harness::ShowCommandLineOutcome("qsharness bench", code, why);
  const std::string pluginPath =
      options.host.plugin.empty() ? harness::ExecutableFolder() + harness::kPluginFileName : options.host.plugin;
  if (options.runCase) return harness::bench::RunBenchCase(options, pluginPath, stdout);

  if (!options.passTimes && std::getenv("FX_PASS_TIMES"))
    std::fprintf(stderr, "qsharness bench: warning: FX_PASS_TIMES is set in the environment, so the "
                         "plug-in times its passes anyway\n");
  // A setting the plug-in refuses ends the first case at once, with the
  // setting's origin in the message.
  std::vector<CaseResult> results;
  const std::vector<double> times = options.at.empty() ? std::vector<double>{-1.0} : options.at;
  for (const Size& size : options.sizes) {
    for (double at : times) {
      BenchOptions one = options;
      one.warmup = harness::bench::WarmupAt(options, at);
      char label[48];
      if (at >= 0.0) {
        std::snprintf(label, sizeof label, "%s @%gs", harness::bench::SizeText(size).c_str(), at);
      } else {
        std::snprintf(label, sizeof label, "%s", harness::bench::SizeText(size).c_str());
      }
      results.push_back(RunCaseInChild(one, size, label));
      // A case that could not render a single frame will not fare better at
      // the next size.
      if (!results.back().error.empty() && results.back().pluginMs.empty()) break;
    }
    if (!results.empty() && !results.back().error.empty() && results.back().pluginMs.empty()) break;
  }

  for (const CaseResult& r : results)
    if (!r.refused.empty()) return std::fprintf(stderr, "qsharness bench: %s\n", r.refused.c_str()), kExitUsage;
  std::string renderer;
  for (const CaseResult& r : results)
    if (!r.renderer.empty()) renderer = r.renderer;
  PrintHeader(options, pluginPath, renderer);
  PrintFrameTable(options, results);
  if (options.passTimes) PrintStageTable(results);
  for (const CaseResult& r : results)
    if (!r.error.empty()) return kExitFailed;
  return kExitOk;
}

}  // namespace qstool
