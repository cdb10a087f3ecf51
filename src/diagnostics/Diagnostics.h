#pragma once
// Diagnostics the frame pipeline drives: the performance log (per instance,
// switched at run time by FX_PERF or a "perf_on" marker file) and pass timing
// (process-wide, switched by FX_PASS_TIMES when the library is loaded).
//
// Call order within one render call:
//   perfLog.PerfFrameBegin();            after reading the viewport, before any pass
//   PassTimerBegin(point);               at each timer point, in order
//   PassTimesFrameEnd();                 after the last pass
//   perfLog.PerfFrameEnd(w, h, scale);   last
// and perfLog.Release() from the instance's GL release, with its context current.

#include <string>
#include <vector>

namespace diagnostics {

// The candidate folders for "perf_on" and "perf.log", most preferred first,
// each ending with the path separator. Built on first use and kept; an empty
// list is built again at the next use.
const std::vector<std::string>& DiagnosticFolders();

// One instance's performance log. Holds GL query objects once active: they are
// created lazily by the first active frame and deleted only by Release().
class PerfLog {
 public:
  PerfLog() = default;
  PerfLog(const PerfLog&) = delete;
  PerfLog& operator=(const PerfLog&) = delete;

  // Start of a render call: re-examines the switch every 3 seconds, collects
  // finished GPU stamps without waiting and stamps the frame's start.
  void PerfFrameBegin();
  // End of a render call: stamps the frame's end, accounts CPU time and writes
  // the window's line to "perf.log" once 5 seconds have passed.
  void PerfFrameEnd(int viewportWidth, int viewportHeight, double renderScale);
  // GL release: deletes the query objects; the next active frame makes new ones.
  void Release();

  bool Active() const { return active_; }
  bool QueriesMade() const { return queriesMade_; }

 private:
  static constexpr int kRing = 4;

  void CheckSwitch(double now);
  void CollectGpuTimes();
  void StartWindow(double now);
  void WriteLine(double now, int width, int height, double renderScale) const;

  bool active_ = false;
  bool queriesMade_ = false;
  unsigned int queries_[2 * kRing] = {};  // pair k: start stamp 2k, end stamp 2k + 1
  bool pending_[kRing] = {};
  int ringPos_ = 0;
  double nextCheck_ = 0.0;
  double windowEnd_ = 0.0;
  double windowStart_ = 0.0;
  double frameStart_ = 0.0;
  double cpuTotal_ = 0.0, cpuMax_ = 0.0;  // ms
  double gpuTotal_ = 0.0, gpuMax_ = 0.0;  // ms
  int frames_ = 0;
  int gpuSamples_ = 0;
  std::string folder_;
};

// The frame's timer points in order, each the start of the stage it names.
// The first kPassSlots are the columns of the line printed to standard
// error, in this order:
//   "passes ms: stab <ms> fields <ms> hist <ms> pre <ms> state <ms> main <ms> blit <ms> debris <ms>"
// Tools read that line as it is (the bench and the preview among them), so
// a finer split never goes into it: the debris column holds the whole debris
// stage, its binning (the reach and bin passes) included. With
// FX_PASS_TIMES_DETAIL present as well, a second line follows with the
// binning on its own, under a heading no reader of the first line matches:
//   "pass detail ms: debris_bin <ms>"
enum TimerPoint : int {
  kTimeStabilisation,  // the frame's plan (parameter reads, new targets) and the stabilisation stage
  kTimeFields,         // mask field, motion, physics, inertia, OnFieldsReady
  kTimePastFrames,     // past-frame capture
  kTimePre,            // pre pass
  kTimeState,          // state passes
  kTimeMain,           // the main pass, with its tile test when it is drawn in forms
  kTimeUpscale,        // upscale blit, when one runs
  kTimeDebris,         // debris stage, when it runs, but for its binning
  kPassSlots,          // the printed columns
  kTimeDebrisBins = kPassSlots,  // the debris stage's binning: its reach and bin passes
  kTimerPoints
};

// Whether pass timing is on (FX_PASS_TIMES present when the library loaded),
// and whether its detail line is (FX_PASS_TIMES_DETAIL as well).
// Its queries belong to the GL context of the first timed frame; frames
// rendered in other contexts are left out of the averages.
bool PassTimesOn();
bool PassTimesDetailOn();
// Ends the running stage's elapsed-time query, if any, and starts the one of
// timer point `point`. A stage may start more than once in a frame; its
// pieces add up.
void PassTimerBegin(int point);
// Ends the running query, adds each measured stage's time (waiting for the
// GPU) and every 30 calls prints the averages to standard error (and the
// detail line when it is on).
void PassTimesFrameEnd();

// Seams for tests, which cannot restart the process to change switches.
namespace testing {
// Forgets the last switch scan, the folder list and the pass-timing totals.
// Pass-timing queries are deleted when the context they were made in is
// current, otherwise only forgotten.
void ResetProcessState();
void SetPassTimesOn(bool on);
void SetPassTimesDetailOn(bool on);
}  // namespace testing

}  // namespace diagnostics
