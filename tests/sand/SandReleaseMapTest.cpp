// The release-time map the pre pass leaves for the main pass, read back from
// the pipeline's pre target (a test-only readback; the plug-in never reads
// its targets back). The effect is driven in-process for that.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "SandRig.h"
#include "effects/sand/DORO_Sand.h"
#include "gl/GlContext.h"
#include "host/GlLoader.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "passes/FramePipeline.h"

namespace {

using harness::FloatImage;
using harness::Image;
using sandtest::Block;
using sandtest::kHeight;
using sandtest::kWidth;

// Half-float storage of values below 1.
constexpr float kHalf = 1e-3f;

class SandReleaseMap : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    context_ = harness::GlContext::Create(&why);
    ASSERT_TRUE(context_) << why;
    ASSERT_TRUE(EnsureGlFunctionsLoaded());
    input_ = harness::InputTexture::Create(kWidth, kHeight);
    output_ = harness::HostFramebuffer::Create(kWidth, kHeight);
    ASSERT_TRUE(input_ && output_);
    sand_ = std::make_unique<DORO_Sand>();
    output_->Bind();
    ASSERT_EQ(sand_->GLSetup({0, 0, kWidth, kHeight}), kFFSuccess);
    pipeline_ = dynamic_cast<passes::FramePipeline*>(sand_->Pipeline());
    ASSERT_NE(pipeline_, nullptr);
    Set("Inertia", 0.0f);
  }

  void TearDown() override {
    if (sand_) sand_->GLTeardown();
    sand_.reset();
    input_.reset();
    output_.reset();
    if (context_) {
      EXPECT_TRUE(context_->TakeErrors().empty());
    }
  }

  void Set(const std::string& name, float value) {
    const auto& params = sand_->Params();
    for (FFUInt32 i = 0; i < params.size(); ++i) {
      if (params[i]->Name() == name) {
        ASSERT_EQ(sand_->SetParamFloat(i, value), kFFSuccess);
        return;
      }
    }
    FAIL() << "no parameter " << name;
  }

  void Input(const Image& picture) { ASSERT_TRUE(input_->Upload(picture)); }

  void Frame(double hostTime) {
    sand_->SetHostTime(hostTime);
    output_->Clear(0, 0, 0, 0);
    output_->Bind();
    FFGLTextureStruct texture = input_->Record();
    FFGLTextureStruct* inputs[1] = {&texture};
    ProcessOpenGLStruct frame{1, inputs, output_->Framebuffer()};
    EXPECT_EQ(sand_->ProcessFrame(frame), kFFSuccess);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_TRUE(context_->TakeErrors().empty());
  }

  // The map after the mask field has settled on a still picture.
  FloatImage SettledMap(double hostTime = 1.0) {
    for (int i = 2; i >= 0; --i) Frame(hostTime - i / 60.0);
    return Map();
  }

  FloatImage Map() {
    const RenderTarget& pre = pipeline_->Pre().Target();
    EXPECT_TRUE(pipeline_->LastFrame().pre);
    return harness::ReadTextureFloat(pre.TextureName(), static_cast<int>(pre.Width()),
                                     static_cast<int>(pre.Height()));
  }

  // The map at picture fractions u, v (v up).
  static float At(const FloatImage& map, double u, double v) {
    const int x = std::min(map.width - 1, static_cast<int>(u * map.width));
    const int y = std::min(map.height - 1, static_cast<int>(v * map.height));
    return map.AtGl(x, y)[0];
  }

  std::unique_ptr<harness::GlContext> context_;  // destroyed last
  std::unique_ptr<harness::InputTexture> input_;
  std::unique_ptr<harness::HostFramebuffer> output_;
  std::unique_ptr<DORO_Sand> sand_;
  passes::FramePipeline* pipeline_ = nullptr;
};

TEST_F(SandReleaseMap, StaysWithinItsRangeAndStillForAStillSubject) {
  Input(harness::Performer(kWidth, kHeight, 0.0, harness::PerformerMotion::Still()));
  // A NaN from the host counts as no spread rather than spoiling the map.
  for (float spread : {0.35f, 1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE("spread " + std::to_string(spread));
    Set("Spread", spread);
    const FloatImage first = SettledMap(1.0);
    ASSERT_GT(first.width, 0);
    float lo = 1, hi = 0;
    // The map keeps the release time alone, in its red: the main program
    // reads nothing else.
    ASSERT_EQ(pipeline_->Pre().Target().InternalFormat(), GLenum(GL_R16F));
    for (std::size_t i = 0; i < first.rgba.size(); i += 4) {
      const float* t = &first.rgba[i];
      lo = std::fmin(lo, t[0]);
      hi = std::fmax(hi, t[0]);
    }
    EXPECT_GE(lo, 0.03f - kHalf);
    EXPECT_LE(hi, 0.88f + kHalf);
    // Deep inside the subject releases later than the open background.
    EXPECT_GT(hi - lo, 0.1f);

    // The same map on later frames: no time in it, same noise every frame.
    Frame(3.7);
    EXPECT_EQ(Map().rgba, first.rgba);
  }
}

// Wind straight up. A block whose top is cut off by the picture's top border
// has no downwind edge there: the march reads the clamped border texel, which
// is inside, so its top releases last. A block with its top inside the
// picture releases first right below that edge.
TEST_F(SandReleaseMap, SubjectCutByTheDownwindBorderReleasesLateThere) {
  Set("Direction", 90.0f);
  Set("Spread", 0.0f);

  Input(Block(0.3, 0.3, 0.7, 1.0));
  const FloatImage cut = SettledMap();
  EXPECT_GE(At(cut, 0.5, 0.97), 0.88f - kHalf);
  EXPECT_GE(At(cut, 0.5, 0.80), 0.88f - kHalf);

  Input(Block(0.3, 0.3, 0.7, 0.85));
  const FloatImage inside = SettledMap(2.0);
  // 0.05 below the edge: the first step of the march leaves the subject.
  EXPECT_NEAR(At(inside, 0.5, 0.81), 0.05f / 0.6f * 0.85f + 0.03f, 0.02f);
  // Deeper points release later, in proportion to their distance.
  EXPECT_LT(At(inside, 0.5, 0.81), At(inside, 0.5, 0.6));
  EXPECT_LT(At(inside, 0.5, 0.6), At(inside, 0.5, 0.4));
}

}  // namespace
