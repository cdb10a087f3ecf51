// The GL side of the benchmark: the reference really is a pass-through that
// leaves the host as it found it, and the per-stage lines the plug-in's own
// pass timing prints are the lines the benchmark reads.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchStats.h"
#include "bench/PassThroughReference.h"
#include "diagnostics/Diagnostics.h"
#include "gl/GlContext.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"

using namespace harness;

namespace {

class BenchGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    context = GlContext::Create(&why);
    ASSERT_TRUE(context) << why;
  }
  void TearDown() override {
    if (context) {
      EXPECT_TRUE(context->TakeErrors().empty());
    }
  }
  std::unique_ptr<GlContext> context;
};

TEST_F(BenchGpuTest, ReferenceCopiesTheVisiblePictureAndTidiesUp) {
  std::string why;
  auto reference = PassThroughReference::Create(&why);
  ASSERT_TRUE(reference) << why;
  // The picture fills the lower-left 40x24 of a 64x32 texture whose padding
  // must never show; the performer has soft edges and transparency.
  auto input = InputTexture::Create(40, 24, 64, 32, {255, 0, 255, 255});
  auto output = HostFramebuffer::Create(40, 24);
  ASSERT_TRUE(input && output);
  const Image picture = Performer(40, 24, 0.5);
  ASSERT_TRUE(input->Upload(picture));

  output->Clear(0.2f, 0.4f, 0.6f, 1.0f);  // a pixel left unwritten would show
  output->Bind();
  GLuint otherTexture = 0;
  glGenTextures(1, &otherTexture);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, otherTexture);
  glActiveTexture(GL_TEXTURE0);
  const GlStateSnapshot before = GlStateSnapshot::Capture();
  reference->Draw(input->Record());
  const GlStateSnapshot after = GlStateSnapshot::Capture();

  StateExpectations allowed;
  allowed.unitsMayBecomeUnbound = {0};  // what it bound
  EXPECT_EQ(DescribeStateChanges(before, after, allowed), "");
  EXPECT_EQ(after.textures2D[3], static_cast<int>(otherTexture)) << "other units untouched";
  EXPECT_EQ(MaxDifference(output->Read(), picture), 0.0);
  glDeleteTextures(1, &otherTexture);
}

// The plug-in's own pass timing, driven as its frame pipeline drives it and
// with the detail line on as the bench's cases have it, prints lines the
// benchmark reads with every stage, by the plug-in's labels and in its order,
// each time in its own column: only "main" has work here (copies over a large
// picture), so it is the stage that takes the most time.
TEST_F(BenchGpuTest, ThePluginsPassTimingLinesParse) {
  std::string why;
  auto reference = PassThroughReference::Create(&why);
  ASSERT_TRUE(reference) << why;
  auto input = InputTexture::Create(1024, 1024);
  auto output = HostFramebuffer::Create(1024, 1024);
  ASSERT_TRUE(input && output);
  diagnostics::testing::ResetProcessState();
  diagnostics::testing::SetPassTimesOn(true);
  diagnostics::testing::SetPassTimesDetailOn(true);
  output->Bind();
  constexpr int kMain = 5;
  ::testing::internal::CaptureStderr();
  for (int frame = 0; frame < 2 * bench::kPassWindow; ++frame) {
    for (int k = 0; k < diagnostics::kTimerPoints; ++k) {
      diagnostics::PassTimerBegin(k);
      for (int i = 0; k == kMain && i < 8; ++i) reference->Draw(input->Record());
    }
    diagnostics::PassTimesFrameEnd();
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  diagnostics::testing::SetPassTimesOn(false);
  diagnostics::testing::SetPassTimesDetailOn(false);
  diagnostics::testing::ResetProcessState();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  const std::vector<std::string> labels = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};
  std::istringstream lines(printed);
  std::string line;
  std::vector<bench::PassTimes> windows;
  while (std::getline(lines, line)) {
    if (const auto times = bench::ParsePassTimesLine(line)) {
      ASSERT_EQ(times->labels, labels);
      EXPECT_FALSE(bench::ParsePassDetailLine(line));
      windows.push_back(*times);
      continue;
    }
    const auto detail = bench::ParsePassDetailLine(line);
    ASSERT_TRUE(detail) << line;
    ASSERT_FALSE(windows.empty()) << "a detail line follows its line";
    EXPECT_EQ(detail->labels, std::vector<std::string>{"debris_bin"});
    EXPECT_TRUE(bench::AddPassDetail(&windows.back(), *detail));
  }
  ASSERT_EQ(windows.size(), 2u) << "one line per " << bench::kPassWindow << " frames:\n" << printed;
  for (const bench::PassTimes& times : windows) {
    ASSERT_EQ(times.labels.size(), labels.size() + 1) << printed;
    EXPECT_EQ(times.parts, 1u);
    EXPECT_GT(times.ms[kMain], 0.0) << printed;
    for (std::size_t k = 0; k < times.labels.size(); ++k) {
      if (k == kMain) continue;
      EXPECT_LT(times.ms[k], times.ms[kMain]) << times.labels[k] << ": " << printed;
    }
  }
}

}  // namespace
