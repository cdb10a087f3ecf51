// Pass timing: the averaged line on standard error every 30 frames, and no GL
// object at all while the diagnostics are off.

#include <regex>
#include <string>

#include "DiagnosticsFixture.h"

namespace diagtest {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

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
  const std::regex line(
      R"(passes ms: stab (\d+\.\d{3}) fields (\d+\.\d{3}) hist (\d+\.\d{3}) pre (\d+\.\d{3}) )"
      R"(state (\d+\.\d{3}) main (\d+\.\d{3}) blit (\d+\.\d{3}) debris (\d+\.\d{3}) )"
      R"(bin (\d+\.\d{3})\n)");
  std::smatch timed;
  ASSERT_TRUE(std::regex_match(first, timed, line)) << first;
  // Every slot cleared a target in every frame: the GPU took time for it.
  double total = 0;
  for (int k = 1; k <= diagnostics::kPassSlots; ++k) total += std::stod(timed[k].str());
  EXPECT_GT(total, 0.0) << first;

  // Slots that never start read exactly zero: averages over 30 frames whether
  // or not the slot ran, and the totals restart after each line.
  CaptureStderr();
  for (int i = 0; i < 29; ++i) TimedFrame(6);
  EXPECT_EQ(GetCapturedStderr(), "");
  CaptureStderr();
  TimedFrame(2);
  const std::string second = GetCapturedStderr();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(second, m, line)) << second;
  EXPECT_EQ(m[7].str(), "0.000");
  EXPECT_EQ(m[8].str(), "0.000");
  EXPECT_EQ(m[9].str(), "0.000");

  EXPECT_FALSE(log.QueriesMade());
  EXPECT_TRUE(ctx_->TakeErrors().empty()) << "one elapsed-time query at a time";
}

// The queries live in the context of the first timed frame; frames in another
// context must not touch them (they are not names there) nor count.
TEST_F(DiagnosticsTest, PassTimesStayWithTheContextThatMadeTheirQueries) {
  diagnostics::testing::SetPassTimesOn(true);
  CaptureStderr();
  for (int i = 0; i < 29; ++i) TimedFrame(diagnostics::kPassSlots);

  std::string why;
  auto other = harness::GlContext::Create(&why);
  ASSERT_TRUE(other) << why;
  for (int i = 0; i < 5; ++i) TimedFrame(diagnostics::kPassSlots);
  EXPECT_TRUE(other->TakeErrors().empty());
  EXPECT_EQ(GetCapturedStderr(), "") << "frames elsewhere are not counted";
  other.reset();

  ctx_->MakeCurrent();
  CaptureStderr();
  TimedFrame(diagnostics::kPassSlots);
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
