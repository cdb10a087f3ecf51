// The command: options, the child process per group, and the verdicts
// gathered from the children's lines.

#include "CheckCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "Check.h"
#include "hosting/PluginLoader.h"
#include "os/HostOs.h"
#include "settings/TextLines.h"

namespace qscheck {

namespace {

// Runs the conformance check with one executable in two roles. As the parent, RunCheck loads the
// plug-in once, then starts a child for each group and another after a check that killed its
// child; given --child, it calls RunGroup instead. The child reports through ChildReport as marked
// lines on standard output, which RunGroupInChildren merges into a map keyed by check name. The
// watchdog thread and the crash handlers send a last marked line before the child ends, so the
// parent can name the check and the step. RunCheck then puts the map into AllChecks order for the
// outputs.
constexpr const char* kMarker = "@qscheck ";
// Exit codes of a child that ended itself. The parent takes the cause from the crash or hang line
// and quotes the exit code only when neither line arrived.
constexpr int kExitCrashed = 3, kExitHung = 4;

// The child's output as one write, so a crash cannot cut a line in two.
void RawLine(const std::string& line) {
  // Text still in the stdio buffer goes out first, because the write below goes straight to
  // descriptor 1 and would overtake it.
  std::fflush(stdout);
  const std::string text = kMarker + line + "\n";
#if defined(_WIN32)
  _write(1, text.data(), static_cast<unsigned>(text.size()));
#else
  ssize_t ignored = write(1, text.data(), text.size());
  (void)ignored;
#endif
}

}  // namespace

// These words also travel in the child's verdict lines, and RunGroupInChildren compares them
// literally. A changed word here must change there too, or the verdict is read back as a fail.
const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kPass: return "pass";
    case Verdict::kWarn: return "warn";
    default: return "fail";
  }
}

// The order matters in three places: Selected compares positions in this list, RunGroupInChildren
// restarts at the next name of the same group, and RunCheck lists its results in this order. The
// names are the keys on the protocol lines, so they must match what the group functions report.
const std::vector<CheckInfo>& AllChecks() {
  static const std::vector<CheckInfo> kChecks = {
      {"info", "description", "info block: API version, identifier, name padding, type"},
      {"extended-info", "description", "extended info: version, texts, extended data"},
      {"parameters", "description", "every parameter: name, type, default within range, options, display, read back"},
      {"unknown-codes", "description", "unknown codes and out-of-range indices answered with failure"},
      {"instances", "lifecycle", "instantiate and deinstantiate on a GL context; instances independent"},
      {"null-arguments", "lifecycle", "a null handle or null record answered with failure"},
      {"gl-objects", "lifecycle", "no GL object names left behind over instance cycles"},
      {"memory", "lifecycle", "no resident memory growth over instance cycles and fresh contexts"},
      {"first-frame", "frames", "the first frame, straight after instantiation"},
      {"sizes", "frames", "1x1, odd, portrait, small and 4K frames"},
      {"padding", "frames", "padded (power-of-two) input textures give the same picture as unpadded ones"},
      {"viewport-offset", "frames", "a viewport away from the framebuffer's corner gives the same picture"},
      {"time", "frames", "host time jumps, runs backwards, NaN and infinite"},
      {"parameter-extremes", "frames", "every parameter at its extremes, NaN and huge values"},
      {"fuzz", "frames", "random call sequences: values, times, resizes, connects"},
      {"gl-errors", "hygiene", "no pending GL error after any call"},
      {"gl-state", "hygiene", "every binding and state a host relies on left as it was"},
      {"outside-viewport", "hygiene", "nothing drawn outside the viewport"},
      {"premultiplied", "output", "valid premultiplied pixels everywhere"},
      {"viewport-written", "output", "the whole viewport written"},
      {"frame-time", "cost", "frame time against a pass-through copy in the same run"},
      {"first-frame-time", "cost", "the plug-in's own time from instantiation to its first frame"},
  };
  return kChecks;
}

// Each name here must have a branch in RunGroup. A hygiene or output verdict needs no child of its
// own, since results are filed by check name and not by the group that was running.
std::vector<std::string> AllGroups() {
  // Hygiene and output are judged on the frames group's calls.
  return {"description", "lifecycle", "frames", "cost"};
}

// Compares positions in the whole AllChecks list, which works because the checks of a group stand
// together there. With from "sizes", "padding" is selected and "first-frame" is not.
bool Selected(const std::string& name, const std::string& from) {
  if (from.empty()) return true;
  int nameAt = -1, fromAt = -1;
  const auto& all = AllChecks();
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    if (name == all[i].name) nameAt = i;
    if (from == all[i].name) fromAt = i;
  }
  return nameAt >= fromAt;
}

// Tabs separate the fields of a verdict or frame line and a line break ends it, so either one
// inside a text would break the parent's parsing. Trailing blanks go too: "a\tb\n" becomes "a b".
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// --- the child ---------------------------------------------------------------------

namespace {

// Ends the child when a step takes longer than the settings allow: a plug-in
// that hangs fails the check it hangs in instead of the whole run.
class Watchdog {
 public:
  // Touch runs before the thread starts, so the first comparison sees a real time and not the
  // initial zero. The thread looks every 100 ms, so a hang is noticed up to about that long after
  // the limit.
  explicit Watchdog(double seconds)
      : limit_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))), seconds_(seconds) {
    Touch();
    thread_ = std::thread([this] {
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (Clock::now().time_since_epoch() - Clock::duration(last_.load()) <= limit_) continue;
        char text[64];
        std::snprintf(text, sizeof text, "hang %.0f", seconds_);
        RawLine(text);
        // _Exit runs no destructors and no atexit handlers, so ending the child does not depend on
        // the thread that is stuck in a call.
        std::_Exit(kExitHung);
      }
    });
  }
  // The join must come before the members go, since the thread reads them. It can take up to one
  // 100 ms sleep.
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  void Touch() { last_ = Clock::now().time_since_epoch().count(); }

 private:
  using Clock = std::chrono::steady_clock;
  const Clock::duration limit_;
  const double seconds_;
  // Written by the thread that runs the checks and read by the watchdog thread, hence atomic. It
  // holds the raw tick count of the steady clock, which changes of the system time do not move.
  std::atomic<Clock::rep> last_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Points at the watchdog on RunGroup's stack while the checks run. While it is null, Begin and
// Step still write their lines and just skip the restart of the time limit.
Watchdog* gWatchdog = nullptr;

// The handler must not return: after a fault such as SIGSEGV the same instruction would run again.
// It writes the crash line and ends the process at once.
extern "C" void OnFatalSignal(int signal) {
  const char* name = signal == SIGSEGV ? "SIGSEGV" : signal == SIGABRT ? "SIGABRT"
                     : signal == SIGFPE ? "SIGFPE" : signal == SIGILL ? "SIGILL" : "a signal";
  RawLine(std::string("crash ") + name);
  std::_Exit(kExitCrashed);
}

#if defined(_WIN32)
// Structured exceptions that nobody handled arrive here. The line starts with the same "crash"
// word as the signal handler's, so the parent treats both alike.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  char text[64];
  std::snprintf(text, sizeof text, "crash exception 0x%08lx",
                static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode));
  RawLine(text);
  std::_Exit(kExitCrashed);
}
#endif

void GuardChild() {
  for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(s, OnFatalSignal);
#if defined(_WIN32)
  SetUnhandledExceptionFilter(OnUnhandledException);
  // Without these flags Windows can show an error box and keep the dead child waiting for someone
  // to close it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
#endif
}

}  // namespace

// Clears the step, so a crash before the first Step of this check is not blamed on a step of the
// check before. It also restarts the time limit.
void ChildReport::Begin(const std::string& check) {
  step_.clear();
  if (gWatchdog) gWatchdog->Touch();
  RawLine("begin " + check);
}

// Call it before the work it describes: the parent quotes the last step it read when the child
// dies, and the time limit counts from here. Result and Frame do not restart that limit.
void ChildReport::Step(const std::string& what) {
  step_ = what;
  if (gWatchdog) gWatchdog->Touch();
  RawLine("step " + OneLine(what));
}

// The reason must not be empty, because the parent drops a verdict line with fewer than three
// fields.
void ChildReport::Result(const std::string& check, Verdict verdict, const std::string& reason) {
  RawLine("verdict " + check + "\t" + VerdictName(verdict) + "\t" + OneLine(reason));
}

void ChildReport::Frame(const std::string& check, const std::string& label, const std::string& file) {
  RawLine("frame " + check + "\t" + OneLine(label) + "\t" + file);
}

void ChildReport::End() { RawLine("end"); }

// The guards go up before the group function runs, so they cover its calls into the plug-in. The
// "end" line tells the parent that the group came to its end; a plug-in that calls exit() leaves
// the line out and is noticed by that.
int RunGroup(const CheckSettings& settings, const std::string& group, const std::string& from,
             ChildReport* report) {
  GuardChild();
  Watchdog watchdog(settings.stepTimeoutSeconds);
  gWatchdog = &watchdog;
  if (group == "description") RunDescriptionGroup(settings, from, report);
  else if (group == "lifecycle") RunLifecycleGroup(settings, from, report);
  else if (group == "frames") RunFramesGroup(settings, from, report);
  else if (group == "cost") RunCostGroup(settings, from, report);
  else return harness::kExitUsage;
  report->End();
  gWatchdog = nullptr;
  return harness::kExitOk;
}

// --- the parent --------------------------------------------------------------------

namespace {

// An empty field in the middle is kept, but one after the last tab is not: "a\tpass\t" gives two
// parts, while "a\t\tb" gives three.
std::vector<std::string> SplitTabs(const std::string& s) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, '\t')) out.push_back(part);
  return out;
}

// Puts the verdicts in order of severity, so that merging can compare them as numbers.
int Rank(Verdict v) { return v == Verdict::kPass ? 0 : v == Verdict::kWarn ? 1 : 2; }

std::string OwnExecutable() {
#if defined(_WIN32)
  return harness::ExecutableFolder() + "qsharness.exe";
#else
  return harness::ExecutableFolder() + "qsharness";
#endif
}

// The group's checks from `from` on, in one or more children: a child that
// dies fails the check it was in, and the next child starts after it.
void RunGroupInChildren(const CheckSettings& s, const std::string& group, std::map<std::string, CheckResult>* results) {
  std::vector<std::string> names;
  for (const CheckInfo& c : AllChecks())
    if (std::string(c.group) == group) names.push_back(c.name);
  std::string from;
  // A pass either returns or moves `from` to the check after the one that died. Four checks thus
  // need at most four children, and the bound keeps the loop finite.
  for (int attempt = 0; attempt < static_cast<int>(names.size()) + 1; ++attempt) {
    std::vector<std::string> argv = {OwnExecutable(), "check", s.plugin, "--child", group,
                                     "--step-timeout", std::to_string(s.stepTimeoutSeconds),
                                     "--frame-budget", std::to_string(s.frameBudgetMs),
                                     "--first-frame-budget", std::to_string(s.firstFrameBudgetMs)};
    if (!from.empty()) argv.insert(argv.end(), {"--from", from});
    if (s.quick) argv.push_back("--quick");
    if (!s.reportDir.empty()) argv.insert(argv.end(), {"--report", s.reportDir});
    std::string output, why;
    int code = -1;
    if (!harness::RunAndCapture(argv, &output, &code, &why)) {
      // Only the group's first check gets this reason. The others that have no entry are filled in
      // by RunCheck as never having run.
      CheckResult& r = (*results)[names.front()];
      r.verdict = Verdict::kFail;
      r.reason = "the checker could not start its child process: " + why;
      return;
    }
    std::string current, step, death;
    bool ended = false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      line = harness::WithoutLineEnd(line);
      // The marker may stand anywhere in the line: a plug-in that printed text without a line
      // break has its text in front of ours.
      const auto at = line.find(kMarker);
      if (at == std::string::npos) continue;
      const std::string body = line.substr(at + std::strlen(kMarker));
      // "end" has no argument and so no space; substr then takes the whole body as the kind and
      // the rest stays empty.
      const auto space = body.find(' ');
      const std::string kind = body.substr(0, space);
      const std::string rest = space == std::string::npos ? "" : body.substr(space + 1);
      if (kind == "begin") {
        current = rest;
        step.clear();
      } else if (kind == "step") {
        step = rest;
      } else if (kind == "verdict" || kind == "frame") {
        const auto parts = SplitTabs(rest);
        if (parts.size() < 3) continue;
        CheckResult& r = (*results)[parts[0]];
        if (kind == "frame") {
          // The file name identifies a picture, so a second line with the same file, from this
          // child or a later one, adds nothing.
          const bool known = std::any_of(r.frames.begin(), r.frames.end(),
                                         [&](const FrameShot& f) { return f.file == parts[2]; });
          if (!known) r.frames.push_back({parts[1], parts[2]});
          continue;
        }
        const Verdict v = parts[1] == "pass" ? Verdict::kPass : parts[1] == "warn" ? Verdict::kWarn : Verdict::kFail;
        // A check judged more than once (the hygiene and output checks after
        // every frames check, or in several children) keeps its worst
        // verdict with the first reason for it; a pass, the latest count.
        if (r.reason.empty() || Rank(v) > Rank(r.verdict) || (v == Verdict::kPass && r.verdict == Verdict::kPass)) {
          r.verdict = v;
          r.reason = parts[2];
        }
      } else if (kind == "crash" || kind == "hang") {
        death = kind == "crash" ? "the plug-in crashed (" + rest + ")"
                                : "the plug-in did not return within " + rest + " s";
      } else if (kind == "end") {
        ended = true;
      }
    }
    // Reaching the end counts, not the verdicts: a group whose checks failed but which ran to its
    // end needs no further child.
    if (ended) return;
    if (death.empty()) death = "the child process ended unexpectedly (exit code " + std::to_string(code) + ")";
    // The child died before it began a check, for instance while opening the plug-in. The death is
    // charged to the check it was started at.
    if (current.empty()) current = from.empty() ? names.front() : from;
    CheckResult& r = (*results)[current];
    r.verdict = Verdict::kFail;
    // Replaces a verdict the check may already have, since dying outweighs it. A reason reads like
    // "the plug-in crashed (SIGSEGV) at step: frame 1 at 17x9 (odd)".
    r.reason = death + (step.empty() ? "" : " at step: " + step);
    // Go on after the check that died.
    auto it = std::find(names.begin(), names.end(), current);
    if (it == names.end() || ++it == names.end()) return;
    from = *it;
  }
}

struct Options {
  CheckSettings settings;
  bool json = false;
  std::string child, from;
};

// Returns a negative code when the options were read and the command should go on. With any other
// code, RunCheck shows the outcome and ends.
int ParseOptions(const qstool::Args& args, Options* o, std::string* text) {
  auto command = harness::MakeCommandLine(
      "Checks an FFGL 2.1 plug-in as a careful host would: its description and\n"
      "parameters, its instance life cycle (leaks included), its frames at many\n"
      "sizes and hostile values, the GL state it leaves, its output pixels and its\n"
      "cost. Each group runs in a process of its own, so a crash or a hang fails\n"
      "only the check it happened in. Exit code 0 when nothing failed, 1 when a\n"
      "check failed, 2 when the plug-in cannot be loaded.",
      "qsharness check");
  CLI::App& app = *command;
  app.add_option("plugin", o->settings.plugin, "the plug-in file (.so or .dll)")->required()->type_name("PLUGIN");
  app.add_flag("--quick", o->settings.quick, "fewer cycles and smaller frames (the 4K frame stays)");
  app.add_flag("--json", o->json, "print the verdicts as JSON instead of the summary");
  app.add_option("--report", o->settings.reportDir, "write an HTML report with frames into DIR")->type_name("DIR");
  app.add_option("--step-timeout", o->settings.stepTimeoutSeconds, "seconds a step may take before it counts as a hang (default 120)")
      ->type_name("S")
      ->check(CLI::Range(1.0, 86400.0).description(""));
  app.add_option("--frame-budget", o->settings.frameBudgetMs, "fail frame-time above this many ms a frame (default: report only)")
      ->type_name("MS")
      ->check(CLI::Range(0.0, 1e6).description(""));
  app.add_option("--first-frame-budget", o->settings.firstFrameBudgetMs,
                 "fail first-frame-time above this many ms (default: report only)")
      ->type_name("MS")
      ->check(CLI::Range(0.0, 1e7).description(""));
  // An empty group name keeps an option out of the help text in CLI11.
  app.add_option("--child", o->child)->group("");  // internal: run one group here
  app.add_option("--from", o->from)->group("");
  return harness::ParseCommandLine(app, args, text);
}

}  // namespace

}  // namespace qscheck

namespace qstool {

// Parent and child both enter here, and the --child test comes before the trial load and the
// folder set-up, which are the parent's work alone.
int RunCheck(const Args& args) {
  using namespace qscheck;
  Options o;
  std::string why;
  if (const int code = ParseOptions(args, &o, &why); code >= 0)
    return harness::ShowCommandLineOutcome("qsharness check", code, why);
  if (!o.child.empty()) {
    ChildReport report;
    return RunGroup(o.settings, o.child, o.from, &report);
  }
  {
    // Loaded once here only to tell "cannot be loaded" apart from failed checks.
    auto plugin = harness::PluginLoader::Load(o.settings.plugin, &why);
    if (!plugin) {
      std::fprintf(stderr, "qsharness check: %s\n", why.c_str());
      return harness::kExitUsage;
    }
  }
  if (!o.settings.reportDir.empty()) {
    std::error_code ec;
    // Naming the subfolder creates the report folder as well. Folders that already exist are no
    // error.
    std::filesystem::create_directories(std::filesystem::path(o.settings.reportDir) / "frames", ec);
    if (ec) {
      std::fprintf(stderr, "qsharness check: cannot create %s: %s\n", o.settings.reportDir.c_str(),
                   ec.message().c_str());
      return harness::kExitFailed;
    }
  }
  std::map<std::string, CheckResult> byName;
  for (const std::string& group : AllGroups()) {
    if (!o.json) std::fprintf(stderr, "qsharness check: %s...\n", group.c_str());
    RunGroupInChildren(o.settings, group, &byName);
  }
  std::vector<CheckResult> results;
  bool failed = false;
  for (const CheckInfo& c : AllChecks()) {
    CheckResult r = byName.count(c.name) ? byName[c.name] : CheckResult{};
    r.name = c.name;
    r.group = c.group;
    // A new CheckResult starts as a pass, so a check that left no entry must be turned into a fail
    // here; otherwise silence would count as success.
    if (r.reason.empty() && r.verdict == Verdict::kPass && !byName.count(c.name)) {
      r.verdict = Verdict::kFail;
      r.reason = "the check never ran (an earlier step of its group ended the child)";
    }
    failed = failed || r.verdict == Verdict::kFail;
    results.push_back(std::move(r));
  }
  // Warnings do not change the exit code; only a fail does.
  const int code = failed ? harness::kExitFailed : harness::kExitOk;
  if (o.json)
    std::printf("%s", ResultsJson(o.settings.plugin, results, code).c_str());
  else
    PrintSummary(stdout, o.settings.plugin, results);
  if (!o.settings.reportDir.empty()) {
    // The verdicts are printed by now, so a report that cannot be written changes only the exit
    // code.
    if (!WriteHtmlReport(o.settings.reportDir, o.settings.plugin, results, &why)) {
      std::fprintf(stderr, "qsharness check: %s\n", why.c_str());
      return harness::kExitFailed;
    }
    // Left out with --json, so that standard output holds nothing but the JSON.
    if (!o.json)
      std::printf("report: %s\n", (std::filesystem::path(o.settings.reportDir) / "index.html").string().c_str());
  }
  return code;
}

}  // namespace qstool
