#pragma once
// qsharness check: a plug-in judged the way a careful host judges it. Every
// check has a name, a verdict and a reason a plug-in author can act on. The
// checks run in groups, each group in a child process of its own, so a
// plug-in that crashes or hangs fails the check it was in (with the signal
// and the step) and the run goes on with the next check.
//
// The checker knows the plug-in only through its entry point and the
// protocol's records: nothing of our own plug-in is included or linked.

#include <cstdio>
#include <string>
#include <vector>

namespace qscheck {

enum class Verdict { kPass, kWarn, kFail };
const char* VerdictName(Verdict v);

struct CheckInfo {
  const char* name;
  const char* group;
  const char* title;  // what it holds, for the report
};

// Every check, in the order groups run them and reports list them.
const std::vector<CheckInfo>& AllChecks();
// The groups in order, each once.
std::vector<std::string> AllGroups();

struct FrameShot {
  std::string label, file;  // file relative to the report folder
};

struct CheckResult {
  std::string name, group;
  Verdict verdict = Verdict::kPass;
  std::string reason;
  std::vector<FrameShot> frames;
};

// How a run is set up; the child gets the same settings on its command line.
struct CheckSettings {
  std::string plugin;
  bool quick = false;
  std::string reportDir;  // empty: no pictures are written
  double stepTimeoutSeconds = 120.0;
  double frameBudgetMs = 0.0;        // 0: the cost is reported, never judged
  double firstFrameBudgetMs = 0.0;
};

// The child's side: what it writes to its standard output, one line each,
// which the parent reads back. Lines that do not start with the marker are
// the plug-in's own output and are passed over.
class ChildReport {
 public:
  void Begin(const std::string& check);
  void Step(const std::string& what);
  void Result(const std::string& check, Verdict verdict, const std::string& reason);
  void Frame(const std::string& check, const std::string& label, const std::string& file);
  void End();
  const std::string& CurrentStep() const { return step_; }

 private:
  std::string step_;
};

// Runs the checks of one group from the check named `from` on (empty: all),
// reporting as it goes. Returns the process exit code (0 unless the child
// itself could not work).
int RunGroup(const CheckSettings& settings, const std::string& group, const std::string& from,
             ChildReport* report);

// The groups: description and lifecycle in CheckProtocol.cpp, frames (with
// the hygiene and output checks judged on its calls) and cost in CheckFrames.cpp.
void RunDescriptionGroup(const CheckSettings& settings, const std::string& from, ChildReport* report);
void RunLifecycleGroup(const CheckSettings& settings, const std::string& from, ChildReport* report);
void RunFramesGroup(const CheckSettings& settings, const std::string& from, ChildReport* report);
void RunCostGroup(const CheckSettings& settings, const std::string& from, ChildReport* report);

// True when check `name` comes at or after `from` in its group (empty from: always).
bool Selected(const std::string& name, const std::string& from);

// The outputs of a finished run.
void PrintSummary(std::FILE* out, const std::string& plugin, const std::vector<CheckResult>& results);
std::string ResultsJson(const std::string& plugin, const std::vector<CheckResult>& results, int exitCode);
bool WriteHtmlReport(const std::string& dir, const std::string& plugin, const std::vector<CheckResult>& results,
                     std::string* why);

// Text safe on one protocol line: line breaks and tabs become spaces.
std::string OneLine(const std::string& text);

}  // namespace qscheck
