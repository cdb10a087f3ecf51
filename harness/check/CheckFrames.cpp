// The frames group (with the hygiene and output checks judged on its calls)
// and the cost group.

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <limits>
#include <random>

#include "Check.h"
#include "CheckHost.h"
#include "bench/PassThroughReference.h"
#include "hosting/PluginInstance.h"
#include "media/Fixtures.h"

namespace qscheck {

namespace {

// Drives the plug-in through frames of many sizes, times, parameter values and random calls, and
// then measures what a frame costs. RunFramesGroup opens the plug-in once and runs the selected
// checks on one FramesGroup. Each check calls Begin first, makes its hosts through Host, names
// every step before taking it, and ends in a verdict. The hosts share one tally, which gathers
// what the hygiene and output checks judge and is reported after each check. RunCostGroup stands
// apart: it uses the plain FrameHost and compares the plug-in with a pass-through copy.
std::string SizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// With %g the text stays short for any double: 1e9 gives "1e+09", and NaN and the infinities come
// out as words.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Pixels of two frames that differ by more than a few steps, split into the
// picture's outermost ring (where sampling at the edge may reach past it)
// and the rest.
struct Difference {
  int inner = 0, ring = 0;
  int largest = 0, firstX = -1, firstY = -1;  // steps, and where the first inner difference is
};
// A pixel's difference is that of its worst channel, alpha included. Red 100 against 104 is 4
// steps and counts, 100 against 103 does not. The size is taken from `a`, so `b` must be at least
// as large.
Difference Compare(const harness::Image& a, const harness::Image& b) {
  Difference d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint8_t *p = a.At(x, y), *q = b.At(x, y);
      int steps = 0;
      for (int c = 0; c < 4; ++c) steps = std::max(steps, std::abs(int(p[c]) - int(q[c])));
      if (steps <= 3) continue;
      const bool ring = x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1;
      ++(ring ? d.ring : d.inner);
      // Covers ring and inner pixels alike, while the first position below is kept for inner
      // pixels only.
      d.largest = std::max(d.largest, steps);
      if (!ring && d.firstX < 0) d.firstX = x, d.firstY = y;
    }
  return d;
}

// Holds what the checks share: the tally that collects over all hosts, and the name of the current
// check, which Host hands to each new host. The plug-in and the settings are kept as references
// and must outlive the object.
class FramesGroup {
 public:
  FramesGroup(const harness::PluginLoader& p, const CheckSettings& s, ChildReport* r) : p_(p), s_(s), r_(r) {
    tally_.reportDir = s.reportDir;
  }

  // Call Begin first, because the host is given the check name stored there. On failure the result
  // is null and `why` holds the reason.
  std::unique_ptr<CheckHost> Host(int w, int h, std::string* why) {
    auto host = CheckHost::Create(p_, w, h, why, &tally_, r_);
    if (host) host->SetCheck(check_);
    return host;
  }
  void Begin(const std::string& check) {
    check_ = check;
    r_->Begin(check);
  }
  // A frame that answered failure fails the check with the step it was in.
  bool Expect(const FrameOutcome& f, std::string* problem) {
    if (f.status == kFFSuccess) return true;
    // Only the first failure is kept, since later ones may just follow from it.
    if (problem->empty()) *problem = "the frame answered failure at step: " + r_->CurrentStep();
    return false;
  }
  // An empty `problem` means that nothing went wrong, so every failure must leave a text in it.
  void Verdict_(const std::string& check, const std::string& problem, const std::string& ok) {
    r_->Result(check, problem.empty() ? Verdict::kPass : Verdict::kFail, problem.empty() ? ok : problem);
  }

  void FirstFrame() {
    Begin("first-frame");
    std::string why, problem;
    auto host = Host(64, 36, &why);
    if (!host) return r_->Result("first-frame", Verdict::kFail, why);
    r_->Step("the first frame, before any time was sent");
    FrameOptions o;
    // No time is sent to the fresh instance before this frame, so the plug-in has to render
    // without ever having been told one.
    o.sendTime = false;
    const FrameOutcome f = host->Frame(0.0, o);
    Expect(f, &problem);
    if (f.status == kFFSuccess) {
      Shot("first-frame", "input, 64x36", f.input);
      Shot("first-frame", "first output", f.viewport);
    }
    Verdict_("first-frame", problem, "the first frame rendered");
  }

  void Sizes() {
    Begin("sizes");
    std::string problem;
    struct Case {
      int w, h, frames;
      const char* what;
    };
    // The 4K case renders a single frame. The verdict text below lists these sizes by hand, so a
    // changed case must be changed there too.
    const std::vector<Case> cases = {{1, 1, 2, "1x1"},       {17, 9, 2, "odd"},       {9, 16, 2, "portrait"},
                                     {96, 54, 3, "small"},    {3840, 2160, 1, "4K"}};
    for (const Case& c : cases) {
      std::string why;
      r_->Step("instantiating at " + SizeName(c.w, c.h) + " (" + c.what + ")");
      auto host = Host(c.w, c.h, &why);
      if (!host) {
        if (problem.empty()) problem = why;
        // A size that fails does not end the check: the remaining sizes still run, and the first
        // problem stays the reason.
        continue;
      }
      for (int f = 0; f < c.frames; ++f) {
        r_->Step("frame " + std::to_string(f + 1) + " at " + SizeName(c.w, c.h) + " (" + c.what + ")");
        const FrameOutcome out = host->Frame(f / 30.0 + 0.5, FrameOptions{});
        if (!Expect(out, &problem)) break;
        // Pictures are taken from the last frame of the 96x54 and 4K cases only, as the very small
        // ones would show little.
        if (f + 1 == c.frames && (c.w == 96 || c.w == 3840)) {
          Shot("sizes", "input, " + SizeName(c.w, c.h), out.input);
          Shot("sizes", "output, " + SizeName(c.w, c.h), out.viewport);
        }
      }
    }
    Verdict_("sizes", problem, "frames at 1x1, 17x9, 9x16, 96x54 and 3840x2160");
  }

  // Renders the same frames on a fresh instance with the options given.
  bool Render(int w, int h, const FrameOptions& o, harness::Image* last, std::string* problem) {
    // A new host for each call means that every rendering starts from a fresh instance and sees
    // the same times, 1.0, 1.033 and 1.067. Only the third frame is kept for comparing.
    std::string why;
    auto host = Host(w, h, &why);
    if (!host) return *problem = why, false;
    for (int f = 0; f < 3; ++f) {
      const FrameOutcome out = host->Frame(1.0 + f / 30.0, o);
      if (!Expect(out, problem)) return false;
      *last = out.viewport;
    }
    return true;
  }

  // Same frames, two ways of presenting them; the pictures must agree. A
  // plug-in may keep a clock of its own, so the same set-up is rendered twice
  // first: what differs between those two is not held against it. Such a
  // clock follows when the calls arrive, so on a loaded machine one try can
  // differ by chance; a picture that differs is tried again, up to three
  // times, and a fault fails every try.
  void SamePicture(const char* check, const FrameOptions& other, const std::string& how) {
    Begin(check);
    std::string problem;
    const int w = 48, h = 27, tries = 3;
    Difference noise, d;
    int bound = 0, tried = 0;
    harness::Image a, again, b;
    FrameOptions plain;
    // The reference must be unpadded and in the corner, so that `other` differs from it in just
    // the one thing under test.
    plain.padded = false;
    while (tried < tries) {
      ++tried;
      const std::string of = tried > 1 ? " (try " + std::to_string(tried) + " of " + std::to_string(tries) + ")" : "";
      r_->Step("reference frames, unpadded input, viewport in the corner" + of);
      // A frame that answers failure ends the check at once. The further tries are for pictures
      // that differ, not for failed calls.
      if (!Render(w, h, plain, &a, &problem)) return Verdict_(check, problem, "");
      r_->Step("the reference frames again" + of);
      if (!Render(w, h, plain, &again, &problem)) return Verdict_(check, problem, "");
      r_->Step("frames with " + how + of);
      if (!Render(w, h, other, &b, &problem)) return Verdict_(check, problem, "");
      noise = Compare(a, again);
      // The closer of the two references: either is the picture as it should be.
      const Difference da = Compare(a, b), dagain = Compare(again, b);
      d = dagain.inner < da.inner ? dagain : da;
      // At 48x27 there are 1296 pixels, so at least 12 differing inner pixels are allowed. If the
      // two reference runs differ at 20 pixels, the bound becomes 2 * 20 + 6 = 46, which leaves
      // room for the plug-in's own changes.
      bound = std::max(w * h / 100, 2 * noise.inner + w * h / 200);
      // Only inner pixels decide about another try. A difference confined to the outer ring is
      // accepted here and judged below.
      if (d.inner <= bound) break;
    }
    // Used only for a fail, where more inner pixels differ than the bound allows, so the first
    // position has been set and is not -1.
    const std::string detail = "with " + how + " the picture differs at " + std::to_string(d.inner + d.ring) +
                               " of " + std::to_string(w * h) + " pixels, by up to " + std::to_string(d.largest) +
                               " steps of 255, the first at (" + std::to_string(d.firstX) + ", " +
                               std::to_string(d.firstY) + ")";
    const std::string own = noise.inner ? " (two identical runs differ at " + std::to_string(noise.inner) +
                                              " pixels: the plug-in keeps a clock of its own)"
                                        : "";
    const std::string which = tried > 1 ? ", on try " + std::to_string(tried) + " of " + std::to_string(tries) : "";
    // Possible only after the last try, because an earlier one within the bound leaves the loop.
    // That is why the text can say "in each of".
    if (d.inner > bound) {
      r_->Result(check, Verdict::kFail, detail + " in each of " + std::to_string(tries) + " tries" + own);
      Shot(check, "expected", a);
      Shot(check, "with " + how, b);
    } else if (d.ring > bound) {
      // The inner picture agrees and only the ring is over the bound, so this is a warning and not
      // a fail.
      r_->Result(check, Verdict::kWarn, "with " + how + " the picture differs at " + std::to_string(d.ring) +
                                            " pixels of its outer edge: sampling reaches past the picture" + which);
    } else {
      r_->Result(check, Verdict::kPass, "the same picture with " + how + which + own);
    }
  }

  // One instance gets all the times in order, so each value is a jump from the one before. The
  // check asks that every frame succeeds and does not compare pictures.
  void Time() {
    Begin("time");
    std::string why, problem;
    auto host = Host(48, 27, &why);
    if (!host) return r_->Result("time", Verdict::kFail, why);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Ordinary times follow the odd ones, 3.0 after NaN and 0.5 at the end, so a plug-in that
    // keeps a broken clock value is asked to render again afterwards.
    const double times[] = {0.0, 1 / 60.0, 2 / 60.0, 1000.0, 5.0, 1e9, nan, 3.0, inf, -inf, -5.0, 0.5};
    for (double t : times) {
      r_->Step("frame at host time " + Num(t));
      Expect(host->Frame(t, FrameOptions{}), &problem);
    }
    Verdict_("time", problem, "frames through jumps, backwards, 1e9, NaN and infinite times");
  }

  void ParameterExtremes() {
    Begin("parameter-extremes");
    std::string why, problem;
    auto host = Host(48, 27, &why);
    if (!host) return r_->Result("parameter-extremes", Verdict::kFail, why);
    // Read from the live instance. The ranges, elements and defaults found here supply the values
    // tried below.
    const harness::ParameterTable table = harness::ParameterTable::Describe(p_, host->Handle());
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    double t = 0.0;
    int frames = 0;
    for (const harness::ParamInfo& q : table.All()) {
      std::vector<std::pair<std::string, float>> values;
      std::vector<std::string> texts;
      if (q.IsText()) {
        // Empty, very long and non-ASCII UTF-8 text. The literal is split before the "e" because a
        // hex escape takes in every hex digit that follows it.
        texts = {"", std::string(4096, 'x'), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93"};
      } else {
        values = {{"its minimum", q.range.min}, {"its maximum", q.range.max}, {"NaN", nan},
                  {"1e30", 1e30f}, {"-1e30", -1e30f}, {"infinity", inf}};
        for (const harness::ParamElement& e : q.elements) values.push_back({"element \"" + e.name + "\"", e.value});
      }
      const std::string who = "parameter " + std::to_string(q.index) + " \"" + q.name + "\"";
      for (const auto& [label, v] : values) {
        // The step names the parameter and the value before either call is made, so a crash in the
        // set, display or frame call can be traced to them.
        r_->Step(who + " at " + label);
        host->Watch("code 8 (set parameter)", [&] { return p_.SetParameter(host->Handle(), q.index, v); });
        host->Watch("code 7 (display text)", [&] { return p_.CallWithValue(ffcode::kGetParameterDisplay, q.index, host->Handle()); });
        // The time moves on by a thirtieth of a second with each frame, so the parameter is the
        // only unusual thing about it.
        Expect(host->Frame(t += 1 / 30.0, FrameOptions{}), &problem);
        ++frames;
      }
      for (const std::string& text : texts) {
        r_->Step(who + " set to a text of " + std::to_string(text.size()) + " bytes");
        host->Watch("code 8 (set parameter)", [&] { return p_.SetParameterText(host->Handle(), q.index, text.c_str()); });
        Expect(host->Frame(t += 1 / 30.0, FrameOptions{}), &problem);
        ++frames;
      }
      // Back to the default before the next parameter, so that each one is tried alone and a
      // failure is not caused by an extreme value left from another.
      if (q.IsText()) p_.SetParameterText(host->Handle(), q.index, q.defaultText.c_str());
      else p_.SetParameter(host->Handle(), q.index, q.defaultValue);
    }
    Verdict_("parameter-extremes", problem,
             std::to_string(frames) + " frames with every parameter at its extremes, NaN, infinite and huge");
  }

  // One instance takes all the calls, so parameter values, size and time carry over from one to
  // the next. The number in the step text tells how far a run got when it failed.
  void Fuzz() {
    Begin("fuzz");
    std::string why, problem;
    auto host = Host(40, 24, &why);
    if (!host) return r_->Result("fuzz", Verdict::kFail, why);
    const harness::ParameterTable table = harness::ParameterTable::Describe(p_, host->Handle());
    std::mt19937 random(20270103u);  // the same sequence every run, so a failure can be replayed
    // Gives 0 to n - 1. A count below one is treated as one, which avoids a division by zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(1, n))); };
    const int calls = s_.quick ? 80 : 300;
    double t = 0.0;
    for (int i = 0; i < calls; ++i) {
      const int what = pick(10);
      // Out of ten, three draws set a parameter, one resizes, one connects or disconnects and five
      // render. A plug-in without parameters renders on those three draws as well.
      if (what < 3 && table.Size() > 0) {
        const harness::ParamInfo& q = table.All()[static_cast<std::size_t>(pick(int(table.Size())))];
        // A text parameter uses up its turn without a call.
        if (q.IsText()) continue;
        // The whole array is built before one entry is picked, so the inner pick(1000) is drawn
        // each time, whichever value is used. With a range of 0 to 2, a draw of 250 gives 0.5.
        const float choices[] = {q.range.min, q.range.max, q.defaultValue,
                                 q.range.min + (q.range.max - q.range.min) * float(pick(1000)) / 1000.0f,
                                 std::numeric_limits<float>::quiet_NaN(), -1e30f};
        const float v = choices[pick(6)];
        r_->Step("call " + std::to_string(i + 1) + ": parameter \"" + q.name + "\" = " + Num(v));
        host->Watch("code 8 (set parameter)", [&] { return p_.SetParameter(host->Handle(), q.index, v); });
      } else if (what == 3) {
        // Sizes run from 1x1 to 96x64 and never reach zero.
        const int w = 1 + pick(96), h = 1 + pick(64);
        r_->Step("call " + std::to_string(i + 1) + ": resize to " + SizeName(w, h));
        host->Resize(w, h);
      } else if (what == 4) {
        r_->Step("call " + std::to_string(i + 1) + (pick(2) ? ": connect" : ": disconnect"));
        const FFUInt32 code = pick(2) ? ffcode::kConnect : ffcode::kDisconnect;
        host->Watch("code " + std::to_string(code), [&] { return p_.CallWithValue(code, 0, host->Handle()); });
      } else {
        // One frame in eight goes back a whole second. The others move on by 0 to 29 sixtieths,
        // where 0 repeats the time before, and the sum may drop below zero.
        t += pick(8) == 0 ? -1.0 : pick(30) / 60.0;
        r_->Step("call " + std::to_string(i + 1) + ": frame at " + SizeName(host->Width(), host->Height()) +
                 ", host time " + Num(t));
        Expect(host->Frame(t, FrameOptions{}), &problem);
      }
    }
    Verdict_("fuzz", problem, std::to_string(calls) + " random calls, frames, resizes and connects");
  }

  // May be called after every check although the tally keeps growing, because the parent keeps the
  // worst verdict it has seen for each name.
  void Finish() { tally_.Report(r_); }

  void Shot(const std::string& check, const std::string& label, const harness::Image& image) {
    // Counts over all checks of this process, so two pictures of one check never share a file
    // name.
    static int counter = 0;
    const std::string file = SaveShot(s_.reportDir, check + "-" + std::to_string(++counter), image);
    // An empty file name means that no picture was saved, and the report is then not told of one.
    if (!file.empty()) r_->Frame(check, label, file);
  }

 private:
  const harness::PluginLoader& p_;
  const CheckSettings& s_;
  ChildReport* r_;
  Tally tally_;
  std::string check_;
};

// Takes the list by value, since sorting reorders it. For an even count it returns the upper of
// the two middle values: 60 timings give the one at index 30, and {1, 2, 3, 10} gives 3. A few
// slow frames hardly move it, unlike a mean.
double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

void RunFramesGroup(const CheckSettings& s, const std::string& from, ChildReport* report) {
  const GroupPlugin group = OpenGroup(s, "first-frame", true, report);
  // RunGroup still writes "end" after this return, so the parent does not start another child for
  // the group.
  if (!group.plugin) return;
  harness::PluginLoader* p = group.plugin.get();
  // Declared after `group`, so it is destroyed first and its reference to the plug-in stays valid
  // for its whole life.
  FramesGroup g(*p, s, report);
  FrameOptions padded;
  padded.padded = true;
  FrameOptions offset;
  offset.padded = false;
  offset.viewportX = 6;
  offset.viewportY = 4;
  // Must keep the order of AllChecks: after a crash the parent restarts at the next name in that
  // list, and checks placed differently here would be skipped or run twice.
  const std::pair<const char*, std::function<void()>> checks[] = {
      {"first-frame", [&] { g.FirstFrame(); }},
      {"sizes", [&] { g.Sizes(); }},
      {"padding", [&] { g.SamePicture("padding", padded, "a padded power-of-two input texture"); }},
      {"viewport-offset", [&] { g.SamePicture("viewport-offset", offset, "the viewport at (6, 4)"); }},
      {"time", [&] { g.Time(); }},
      {"parameter-extremes", [&] { g.ParameterExtremes(); }},
      {"fuzz", [&] { g.Fuzz(); }},
  };
  for (const auto& [name, run] : checks) {
    if (!Selected(name, from)) continue;
    run();
    // The hygiene and output verdicts so far, so that a crash in a later
    // check does not lose what the calls before it showed.
    g.Finish();
  }
}

// The first frame is measured on every run, even when `from` skips frame-time, because both checks
// need the host that has rendered it.
void RunCostGroup(const CheckSettings& s, const std::string& from, ChildReport* report) {
  const GroupPlugin group = OpenGroup(s, "frame-time", true, report);
  if (!group.plugin) return;
  harness::PluginLoader* p = group.plugin.get();
  std::string why;
  const int w = s.quick ? 320 : 1280, h = s.quick ? 180 : 720;
  const int warmup = s.quick ? 3 : 10, timed = s.quick ? 10 : 60;
  using Clock = std::chrono::steady_clock;

  // Names the check that a crash during the set-up is charged to. When a child died in frame-time,
  // the next one starts at first-frame-time and must not blame the earlier check again.
  report->Begin(Selected("frame-time", from) ? "frame-time" : "first-frame-time");
  report->Step("instantiating and the first frame at " + SizeName(w, h));
  harness::FrameHostOptions options;
  options.width = w;
  options.height = h;
  // Waits for GL work that is already queued, so that it is not counted in the plug-in's time.
  glFinish();
  const auto start = Clock::now();
  auto host = harness::FrameHost::Create(*p, options, &why);
  if (!host) return report->Result("frame-time", Verdict::kFail, why);
  host->SetInput(harness::Performer(w, h, 0.0));
  const FFResult first = host->Render(0.0);
  // Render may return while the GPU is still working. The clock is read only after the frame is
  // really finished.
  glFinish();
  const double firstMs = Ms(start, Clock::now());
  if (first != kFFSuccess) return report->Result("frame-time", Verdict::kFail, "the first frame answered failure");

  if (Selected("frame-time", from)) {
    auto reference = harness::PassThroughReference::Create(&why);
    if (!reference) return report->Result("frame-time", Verdict::kFail, why);
    std::vector<double> plug, ref;
    for (int f = 0; f < warmup + timed; ++f) {
      // A step for each frame restarts the time limit, so the limit applies to one frame and not
      // to the whole loop.
      report->Step("timed frame " + std::to_string(f + 1));
      // Only the frame call is timed; the same host framebuffer then takes
      // the pass-through copy.
      host->SendTime(f / 60.0, 120.0f, 0.0f);
      host->BindHostFramebuffer();
      glFinish();
      const auto a = Clock::now();
      if (host->ProcessFrame() != kFFSuccess)
        return report->Result("frame-time", Verdict::kFail, "a timed frame answered failure");
      glFinish();
      const auto b = Clock::now();
      host->BindHostFramebuffer();
      // The copy draws the same input into the same framebuffer right after the plug-in's frame,
      // so both timings are taken under the same load.
      reference->Draw(host->Input().Record());
      glFinish();
      const auto c = Clock::now();
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      // The warm-up frames run in full but are not recorded, which keeps one-time costs out of the
      // medians.
      if (f >= warmup) {
        plug.push_back(Ms(a, b));
        ref.push_back(Ms(b, c));
      }
    }
    const double pm = Median(plug), rm = Median(ref);
    char text[240];
    // A frame of 3.00 ms against a copy of 0.50 ms reads as 6.0 times. A copy too quick to measure
    // gives 0.0 instead of a division by zero.
    std::snprintf(text, sizeof text, "%.2f ms a frame at %s (median of %d), %.1f times the %.2f ms of a pass-through copy",
                  pm, SizeName(w, h).c_str(), timed, rm > 0 ? pm / rm : 0.0, rm);
    // A budget of 0 switches the judging off, and a time exactly on the budget still passes.
    if (s.frameBudgetMs > 0 && pm > s.frameBudgetMs)
      report->Result("frame-time", Verdict::kFail, std::string(text) + ", over the budget of " + Num(s.frameBudgetMs) + " ms");
    else
      report->Result("frame-time", Verdict::kPass, text);
  }
  // The value was measured before the timed frames and is only reported here, under its own name.
  report->Begin("first-frame-time");
  char text[160];
  std::snprintf(text, sizeof text, "%.0f ms from instantiation to the end of the first frame at %s", firstMs,
                SizeName(w, h).c_str());
  if (s.firstFrameBudgetMs > 0 && firstMs > s.firstFrameBudgetMs)
    report->Result("first-frame-time", Verdict::kFail, std::string(text) + ", over the budget of " + Num(s.firstFrameBudgetMs) + " ms");
  else
    report->Result("first-frame-time", Verdict::kPass, text);
}

}  // namespace qscheck
