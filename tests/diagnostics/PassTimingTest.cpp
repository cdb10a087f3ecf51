// Pass timing: the averaged line on standard error every 30 frames, each
// column timing its own stage, the detail line only when asked for, and no
// GL object at all while the diagnostics are off.

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DiagnosticsFixture.h"
#include "bench/PassThroughReference.h"
#include "hosting/HostFrame.h"

namespace diagtest {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The line hosts' tools read, to the character: eight labels, one "%.3f"
// each, one line feed.
const std::regex kLine(
    R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) )"
    R"(state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3})\n)");
// The same line followed by the detail line.
const std::regex kLineWithDetail(
    R"((passes ms: stab \d+\.\d{3} fields \d+\.\d{3} hist \d+\.\d{3} pre \d+\.\d{3} )"
    R"(state \d+\.\d{3} main \d+\.\d{3} blit \d+\.\d{3} debris (\d+\.\d{3})\n))"
    R"(pass detail ms: debris_bin (\d+\.\d{3})\n)");

// The eight columns of one printed line; empty when the text is not exactly
// that line.
std::vector<double> Columns(const std::string& text) {
  std::smatch m;
  if (!std::regex_match(text, m, kLine)) return {};
  std::vector<double> ms;
  for (std::size_t k = 1; k < m.size(); ++k) ms.push_back(std::stod(m[k].str()));
  return ms;
}

// A frame with the pipeline's timer points; `slots` of them run.
void TimedFrame(int slots) {
  for (int k = 0; k < slots; ++k) diagnostics::PassTimerBegin(k);
  diagnostics::PassTimesFrameEnd();
}

TEST_F(DiagnosticsTest, PassTimesPrintEveryThirtiethFrame) {
  diagnostics::testing::SetPassTimesOn(true);
  diagnostics::PerfLog log;  // stays off: no switch and no candidate folder

  CaptureStderr();
  for (int i = 0; i < 29; ++i) Frame(log, 100.0 + i, 100.5 + i);
  EXPECT_EQ(GetCapturedStderr(), "") << "nothing before the 30th frame";

  CaptureStderr();
  Frame(log, 130.0, 130.5);
  const std::string first = GetCapturedStderr();
  const std::vector<double> timed = Columns(first);
  ASSERT_EQ(timed.size(), 8u) << first;
  // Every timer point cleared a target in every frame: the GPU took time.
  double total = 0;
  for (double ms : timed) total += ms;
  EXPECT_GT(total, 0.0) << first;

  // Slots that never start read exactly zero: averages over 30 frames whether
  // or not the slot ran, and the totals restart after each line.
  CaptureStderr();
  for (int i = 0; i < 29; ++i) TimedFrame(6);
  EXPECT_EQ(GetCapturedStderr(), "");
  CaptureStderr();
  TimedFrame(2);
  const std::string second = GetCapturedStderr();
  const std::vector<double> idle = Columns(second);
  ASSERT_EQ(idle.size(), 8u) << second;
  EXPECT_EQ(idle[6], 0.0) << second;
  EXPECT_EQ(idle[7], 0.0) << second;

  EXPECT_FALSE(log.QueriesMade());
  EXPECT_TRUE(ctx_->TakeErrors().empty()) << "one elapsed-time query at a time";
}

// The detail line comes only with its own switch, right after the line it
// details, and the line itself stays as it is either way.
TEST_F(DiagnosticsTest, TheDetailLineComesOnlyWhenAskedFor) {
  diagnostics::testing::SetPassTimesOn(true);
  diagnostics::PerfLog log;
  for (bool detail : {false, true, false}) {
    SCOPED_TRACE(detail ? "detail on" : "detail off");
    diagnostics::testing::SetPassTimesDetailOn(detail);
    CaptureStderr();
    for (int i = 0; i < 30; ++i) Frame(log, 100.0 + i, 100.5 + i);
    const std::string printed = GetCapturedStderr();
    std::smatch m;
    if (!detail) {
      EXPECT_EQ(Columns(printed).size(), 8u) << printed;
      continue;
    }
    ASSERT_TRUE(std::regex_match(printed, m, kLineWithDetail)) << printed;
    EXPECT_EQ(Columns(m[1].str()).size(), 8u);
    // The binning is a part of the debris column, which holds it.
    const double debris = std::stod(m[2].str());
    const double bins = std::stod(m[3].str());
    EXPECT_LE(bins, debris) << printed;
  }
  // Without pass timing the detail switch alone prints nothing.
  diagnostics::testing::SetPassTimesOn(false);
  diagnostics::testing::SetPassTimesDetailOn(true);
  CaptureStderr();
  for (int i = 0; i < 30; ++i) Frame(log, 200.0 + i, 200.5 + i);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

// One timer point at a time has all of its frames' work: its own column
// rises above every other, so no two columns can trade places. The binning
// shows in the debris column and, in the detail line, on its own. The GPU
// is idle at each stage's start and end: a software rasteriser that runs a
// stage's draws together with the next query's start or the previous one's
// end charges part of them to that neighbour.
TEST_F(DiagnosticsTest, EachColumnTimesItsOwnStage) {
  std::string why;
  auto reference = harness::PassThroughReference::Create(&why);
  ASSERT_TRUE(reference) << why;
  auto input = harness::InputTexture::Create(512, 512);
  auto output = harness::HostFramebuffer::Create(512, 512);
  ASSERT_TRUE(input && output);
  diagnostics::testing::SetPassTimesOn(true);
  diagnostics::testing::SetPassTimesDetailOn(true);
  output->Bind();
  constexpr const char* kLabels[] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
  // 30 frames with the work at timer point `busy` (none for -1); what they print.
  auto window = [&](int busy) {
    CaptureStderr();
    for (int frame = 0; frame < 30; ++frame) {
      for (int k = 0; k < diagnostics::kTimerPoints; ++k) {
        diagnostics::PassTimerBegin(k);
        glFinish();
        for (int i = 0; k == busy && i < 16; ++i) reference->Draw(input->Record());
        glFinish();
      }
      diagnostics::PassTimesFrameEnd();
    }
    return GetCapturedStderr();
  };
  // A first window with work, unread: on the software rasteriser a query's
  // first measurement after it was made can read as the time since the
  // machine started.
  window(0);
  for (int busy = 0; busy < diagnostics::kTimerPoints; ++busy) {
    const bool bins = busy == diagnostics::kTimeDebrisBins;
    const int column = bins ? int(diagnostics::kTimeDebris) : busy;
    SCOPED_TRACE(bins ? "busy: the binning" : std::string("busy: ") + kLabels[busy]);
    const std::string printed = window(busy);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(printed, m, kLineWithDetail)) << printed;
    const std::vector<double> ms = Columns(m[1].str());
    ASSERT_EQ(ms.size(), 8u);
    EXPECT_GT(ms[column], 0.0) << printed;
    // An empty query still takes in the CPU time around it on a software
    // rasteriser, which a busy machine stretches: "next to nothing" is held
    // to well under the busy column.
    for (int k = 0; k < 8; ++k) {
      if (k != column) {
        EXPECT_LT(ms[k], 0.5 * ms[column]) << kLabels[k] << ": " << printed;
      }
    }
    const double debrisBin = std::stod(m[3].str());
    if (bins) {
      EXPECT_GT(debrisBin, 0.5 * ms[column]) << printed;
    } else {
      EXPECT_LT(debrisBin, 0.5 * ms[column]) << printed;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

// The queries live in the context of the first timed frame; frames in another
// context must not touch them (they are not names there) nor count.
TEST_F(DiagnosticsTest, PassTimesStayWithTheContextThatMadeTheirQueries) {
  diagnostics::testing::SetPassTimesOn(true);
  CaptureStderr();
  for (int i = 0; i < 29; ++i) TimedFrame(diagnostics::kTimerPoints);

  std::string why;
  auto other = harness::GlContext::Create(&why);
  ASSERT_TRUE(other) << why;
  for (int i = 0; i < 5; ++i) TimedFrame(diagnostics::kTimerPoints);
  EXPECT_TRUE(other->TakeErrors().empty());
  EXPECT_EQ(GetCapturedStderr(), "") << "frames elsewhere are not counted";
  other.reset();

  ctx_->MakeCurrent();
  CaptureStderr();
  TimedFrame(diagnostics::kTimerPoints);
  EXPECT_NE(GetCapturedStderr().find("passes ms: stab "), std::string::npos);
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

// Names come from one counter per fresh context, so a first name of 1 after
// many frames shows that nothing ever asked for one.
TEST_F(DiagnosticsTest, WithEverythingOffNoQueryObjectIsEverMade) {
  ASSERT_FALSE(diagnostics::PassTimesOn());
  UseFolders({"a"});  // exists, but holds no marker
  diagnostics::PerfLog log;
  CaptureStderr();
  Frames(log, 100.0, 400);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(log.QueriesMade());
  for (GLuint name = 1; name <= 64; ++name) EXPECT_FALSE(glIsQuery(name)) << name;
  GLuint first = 0;
  glGenQueries(1, &first);
  EXPECT_EQ(first, 1u);
  glDeleteQueries(1, &first);
  EXPECT_TRUE(ctx_->TakeErrors().empty());
}

}  // namespace
}  // namespace diagtest
