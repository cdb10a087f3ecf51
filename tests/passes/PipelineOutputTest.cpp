// The output end: scaled renders through the pooled target and the upscale
// blit, and the pool shared between instances.
#include "PipelineRig.h"
#include "glbase/RenderTargetPool.h"

namespace {

using passes::FrameOutput;
using passes::Size;

class PipelineOutput : public prig::PipelineRig {};

TEST_F(PipelineOutput, HalfScaleWithAViewportOffsetIsBlittedOverTheViewport) {
  // No padding in the input: the scaled-down stabilised copy would blend
  // it into the picture's top edge.
  MakeHost(32, 18, 32, 18, 48, 32);
  // Quadrants of four colours, so a flipped or mirrored blit shows: red top
  // left, green top right, blue bottom left, grey bottom right.
  harness::Image quadrants(32, 18);
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool top = y < 9, left = x < 16;
      std::uint8_t* p = quadrants.At(x, y);
      p[0] = top ? (left ? 204 : 25) : (left ? 25 : 204);
      p[1] = top ? (left ? 25 : 204) : (left ? 25 : 204);
      p[2] = top ? 25 : 204;
      p[3] = 255;
    }
  Upload(quadrants);
  prig::EffectSetup setup;
  setup.source = prig::kProbe;
  auto& fx = AddEffect(setup);
  fx.Set(fxparam::kRenderScale, 3.0f);  // 50%
  const std::array<GLint, 4> vp{6, 4, 36, 20};
  ASSERT_EQ(Frame(fx, 1.0, 0.0f, &vp), kFFSuccess);
  EXPECT_EQ(StateChanges(), "");
  EXPECT_EQ(after_.viewport, vp);

  const auto& r = fx.Pipe().LastFrame();
  EXPECT_EQ(r.output, FrameOutput::kScaled);
  EXPECT_EQ(r.controls.render, (Size{18, 16}));  // 18 x 10, at least 16 lines
  const RenderTarget* scaled = PooledTarget(fx.Pipe().ScaledOutputHandle());
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->Width(), 18u);
  EXPECT_EQ(scaled->Height(), 16u);
  EXPECT_EQ(GLuint(fx.framebufferAtMain), scaled->FramebufferName());
  EXPECT_EQ(fx.viewportAtMain, (std::array<GLint, 4>{0, 0, 18, 16}));
  const auto res = MainUniform(fx, "resolution", 2);
  EXPECT_FLOAT_EQ(res[0], 18.0f);
  EXPECT_FLOAT_EQ(res[1], 16.0f);
  EXPECT_TRUE(fx.Pipe().Programs().upscale.IsReady());

  // Inside the viewport the picture the right way round, outside it the
  // host's own clear colour.
  const harness::Image out = Output();
  auto at = [&](int x, int yFromBottom) { return out.Pixel(x, out.height - 1 - yFromBottom); };
  struct Corner {
    int x, y;
    double r, g, b;
  };
  const Corner corners[] = {{6, 23, 0.8, 0.1, 0.1},   // top left
                            {41, 23, 0.1, 0.8, 0.1},  // top right
                            {6, 4, 0.1, 0.1, 0.8},    // bottom left
                            {41, 4, 0.8, 0.8, 0.8}};  // bottom right
  for (const Corner& c : corners) {
    const harness::Rgba p = at(c.x, c.y);
    EXPECT_NEAR(p.r, c.r, 0.02) << c.x << "," << c.y;
    EXPECT_NEAR(p.g, c.g, 0.02) << c.x << "," << c.y;
    EXPECT_NEAR(p.b, c.b, 0.02) << c.x << "," << c.y;
    EXPECT_NEAR(p.a, 1.0, 0.01) << c.x << "," << c.y;
  }
  for (auto [x, y] : {std::pair{5, 4}, {42, 23}, {20, 3}, {20, 24}}) {
    EXPECT_NEAR(at(x, y).b, clearColor_[2], 0.01) << x << "," << y;
    EXPECT_NEAR(at(x, y).g, 0.0, 0.01) << x << "," << y;
  }

  // Back to full scale: drawn straight to the host; the handle is kept.
  fx.Set(fxparam::kRenderScale, 1.0f);
  ASSERT_EQ(Frame(fx, 1.02, 0.0f, &vp), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().output, FrameOutput::kHost);
  EXPECT_EQ(GLuint(fx.framebufferAtMain), output_->Framebuffer());
  EXPECT_EQ(PooledUserCount(fx.Pipe().ScaledOutputHandle()), 1);
}

TEST_F(PipelineOutput, InstancesOfOneContextShareTheScaledTarget) {
  auto& a = AddEffect();
  auto& b = AddEffect();
  auto& full = AddEffect();
  a.Set(fxparam::kRenderScale, 3.0f);
  b.Set(fxparam::kRenderScale, 3.0f);
  full.Set(fxparam::kRenderScale, 1.0f);
  ASSERT_EQ(Frame(a, 1.0), kFFSuccess);
  ASSERT_EQ(Frame(b, 1.0), kFFSuccess);
  ASSERT_EQ(Frame(full, 1.0), kFFSuccess);
  ASSERT_NE(a.Pipe().ScaledOutputHandle(), nullptr);
  EXPECT_EQ(a.Pipe().ScaledOutputHandle(), b.Pipe().ScaledOutputHandle());
  EXPECT_EQ(PooledUserCount(a.Pipe().ScaledOutputHandle()), 2);
  EXPECT_EQ(full.Pipe().ScaledOutputHandle(), nullptr);
  EXPECT_FALSE(full.Pipe().Programs().upscale.IsReady());
  EXPECT_EQ(PoolEntryCount(), 1u);

  const GLuint fbo = PooledTarget(a.Pipe().ScaledOutputHandle())->FramebufferName();
  TearDownEffect(a);
  EXPECT_EQ(PoolEntryCount(), 1u);
  EXPECT_EQ(PooledUserCount(b.Pipe().ScaledOutputHandle()), 1);
  EXPECT_TRUE(glIsFramebuffer(fbo));
  ASSERT_EQ(Frame(b, 1.02), kFFSuccess);  // still renders
  TearDownEffect(b);
  EXPECT_EQ(PoolEntryCount(), 0u);
  EXPECT_FALSE(glIsFramebuffer(fbo));
}

TEST_F(PipelineOutput, ARenderSizeChangeMovesTheHandle) {
  auto& a = AddEffect();
  auto& b = AddEffect();
  a.Set(fxparam::kRenderScale, 3.0f);
  b.Set(fxparam::kRenderScale, 3.0f);
  ASSERT_EQ(Frame(a, 1.0), kFFSuccess);
  ASSERT_EQ(Frame(b, 1.0), kFFSuccess);
  PoolHandle shared = a.Pipe().ScaledOutputHandle();
  b.Set(fxparam::kRenderScale, 2.0f);  // 75%: another size
  ASSERT_EQ(Frame(b, 1.02), kFFSuccess);
  EXPECT_NE(b.Pipe().ScaledOutputHandle(), shared);
  EXPECT_EQ(PooledUserCount(shared), 1);
  EXPECT_EQ(PoolEntryCount(), 2u);
  EXPECT_EQ(b.Pipe().LastFrame().controls.render, (Size{24, 16}));
}

TEST_F(PipelineOutput, PoolKeysEntriesByContext) {
  PoolHandle h1 = nullptr, h2 = nullptr, h3 = nullptr;
  ASSERT_TRUE(AcquirePooledTarget(h1, 20, 16));
  ASSERT_TRUE(AcquirePooledTarget(h2, 20, 16));
  EXPECT_EQ(h1, h2);
  EXPECT_TRUE(AcquirePooledTarget(h1, 20, 16));  // already holds it: unchanged
  EXPECT_EQ(PooledUserCount(h1), 2);
  {
    std::string why;
    auto other = harness::GlContext::Create(&why);
    ASSERT_TRUE(other) << why;
    ASSERT_TRUE(AcquirePooledTarget(h3, 20, 16));
    EXPECT_NE(h3, h1);
    EXPECT_EQ(PoolEntryCount(), 2u);
    ReleasePooledTarget(h3);
    EXPECT_EQ(h3, nullptr);
    EXPECT_TRUE(other->TakeErrors().empty());
  }
  ctx_->MakeCurrent();
  EXPECT_FALSE(AcquirePooledTarget(h3, 0, 16));  // refused, handle stays null
  EXPECT_EQ(h3, nullptr);
  ReleasePooledTarget(h1);
  EXPECT_EQ(PooledUserCount(h2), 1);
  ReleasePooledTarget(h2);
  ReleasePooledTarget(h2);  // a null handle: nothing happens
  EXPECT_EQ(PoolEntryCount(), 0u);
}

}  // namespace
