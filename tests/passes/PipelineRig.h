#pragma once
// Frames through the real pipeline, in process: small effects derived from
// FXBase, a host input texture and framebuffer, host time and beat, and the
// GL state around every frame call.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FXBase.h"
#include "framework/FrameworkParams.h"
#include "gl/GlContext.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "media/Image.h"
#include "passes/FramePipeline.h"
#include "support/PluginState.h"

namespace prig {

// Shows the picture as it comes. The comment's word turns the generic inertia
// off, so the picture is not displaced: inertia
extern const char kPassThrough[];
// The same with the generic inertia on (no mention of it in the text).
extern const char kDisplaced[];
// The picture plus a negligible share of every framework input, so that no
// uniform is optimised away and each can be read back.
extern const char kProbe[];

struct EffectSetup {
  std::string source = kPassThrough;
  bool pre = false;
  bool preRedOnly = false;  // the pre pass keeps its red channel alone
  bool state = false;
  float stateScale = 1.0f;
  int stateIterations = 1;
  int history = 0;
  float historyScale = 0.5f;
  float historyInterval = 0.1f;
  bool delayParam = false;  // registers an effect parameter "Delay"
  float delay = 0.1f;
  bool ownMotion = false;  // registers its own Motion_Sens: no framework motion
  int subject = fxparam::kSubjectAlpha;
  bool studio3D = false;  // registers Studio_3D and compiles the relief step
};

class TestEffect : public FXBase {
 public:
  explicit TestEffect(const EffectSetup& setup);

  // By registered name; false when the effect has no such parameter.
  bool Set(std::string_view name, float value);
  passes::FramePipeline& Pipe();

  void OnFieldsReady() override;
  void OnBeforeMainDraw() override;
  void OnAfterMainDraw() override;

  int fieldsReady = 0, beforeMain = 0, afterMain = 0;
  std::array<GLint, 4> viewportAtFieldsReady{};
  // Programs built (in the program cache) when the fields are ready and
  // just before the main draw.
  std::size_t programsAtFieldsReady = 0, programsAtMain = 0;
  GLint programAtBeforeMain = 0;
  std::array<GLint, 16> texturesAtMain{};  // bound on units 0 to 15 just before the main draw
  std::array<GLint, 4> viewportAtMain{};
  GLint framebufferAtMain = 0;
};

class PipelineRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new effect with its GL set up for the announced viewport. The default
  // announces a very wide picture, so the fields are 480 x 16 and cheap.
  TestEffect& AddEffect(const EffectSetup& setup = {}, unsigned announcedWidth = 480,
                        unsigned announcedHeight = 16);
  void TearDownEffect(TestEffect& fx);

  // The host's input (picture size, hardware size; 0 for powers of two) and
  // its framebuffer (the viewport covers it unless a frame says otherwise);
  // the input texture outside the picture holds `padding`.
  void MakeHost(int width, int height, int hardwareWidth = 0, int hardwareHeight = 0,
                int outWidth = 0, int outHeight = 0,
                std::array<std::uint8_t, 4> padding = {0, 0, 0, 0});
  void Upload(const harness::Image& premultiplied) { ASSERT_TRUE(input_->Upload(premultiplied)); }

  // One host frame: time and beat sent, host framebuffer bound and cleared,
  // the frame call made, the GL state recorded around it.
  FFResult Frame(FXBase& fx, double hostTime, float barPhase = 0.0f,
                 const std::array<GLint, 4>* viewport = nullptr);
  // The state the last frame changed beyond what a plug-in frame may.
  std::string StateChanges() const {
    return harness::DescribeStateChanges(before_, after_,
                                         testkit::PluginFrameState());
  }
  harness::Image Output() const { return output_->Read(); }
  harness::FloatImage ReadFloat(const RenderTarget& t) const;

  // Current value of a main-program uniform.
  std::array<float, 4> MainUniform(TestEffect& fx, const char* name, int components = 1) const;
  static std::array<float, 4> UniformOf(GLuint program, const char* name, int components = 1);

  // GL errors so far (compiler warnings excluded); empties the record.
  std::vector<std::string> Errors();

  std::unique_ptr<harness::GlContext> ctx_;
  std::vector<std::unique_ptr<TestEffect>> effects_;
  std::unique_ptr<harness::InputTexture> input_;
  std::unique_ptr<harness::HostFramebuffer> output_;
  std::array<float, 4> clearColor_ = harness::kUnwrittenSentinel;
  bool inputMissing_ = false;  // send a frame record without input texture
  int hostUnit_ = 0;           // the texture unit the host has active at the call
  harness::GlStateSnapshot before_, after_;
};

// Premultiplied flat pictures.
harness::Image Flat(int width, int height, double r, double g, double b, double a);
// A soft disc of radius r (pixels) centred at (cx, cy), top-down rows, opaque white.
harness::Image Disc(int width, int height, double cx, double cy, double r);

}  // namespace prig
