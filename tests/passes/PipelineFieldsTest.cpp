// The subject fields through whole frames: mask contents by scope and
// source, their smoothing, stabilisation, motion, reveal and body physics.
#include <algorithm>
#include <cmath>

#include "PipelineRig.h"
#include "media/Fixtures.h"

namespace {

using passes::Size;

class PipelineFields : public prig::PipelineRig {
 protected:
  // Renders n frames at the given rate, each leaving the host's GL state as
  // it found it, returning the last status.
  FFResult Run(prig::TestEffect& fx, int n, double fps = 60.0) {
    FFResult r = kFFFail;
    for (int i = 0; i < n; ++i) {
      r = Frame(fx, time_ += 1.0 / fps);
      EXPECT_EQ(StateChanges(), "") << "frame " << i;
    }
    return r;
  }
  // The centre texel of a field-sized target (bottom-origin rows).
  static const float* Centre(const harness::FloatImage& img) {
    return img.AtGl(img.width / 2, img.height / 2);
  }
  double time_ = 1.0;
};

float Smooth(float a, float b, float x) {
  const float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

TEST_F(PipelineFields, MaskFieldFollowsScopeAndSource) {
  const float grey = 26.0f / 255.0f;  // the byte closest to luma 0.10
  struct Case {
    const char* what;
    float scope, source;
    harness::Image picture;
    float r, a;
  };
  const Case cases[] = {
      {"full frame", 0, 0, prig::Flat(32, 18, 0.0, 0.0, 0.0, 0.0), 1, 0},
      {"alpha, opaque", 1, 0, prig::Flat(32, 18, 0.2, 0.4, 0.6, 1.0), 1, 0.2f * 0.299f + 0.4f * 0.587f + 0.6f * 0.114f},
      {"alpha, half-transparent white", 1, 0, harness::HalfTransparentWhite(32, 18), 0.5f, 0.5f},
      {"luma key at 0.10", 1, 1, prig::Flat(32, 18, grey, grey, grey, 1.0), Smooth(0.08f, 0.16f, grey), grey},
      {"luma key, transparent", 1, 1, prig::Flat(32, 18, 0, 0, 0, 0), 0, 0},
  };
  // No padding around the picture: the field's top rows would otherwise
  // take in some of the texture beyond it through bilinear filtering.
  MakeHost(32, 18, 32, 18);
  for (const auto& c : cases) {
    auto& fx = AddEffect();
    fx.Set(fxparam::kScope, c.scope);
    fx.Set(fxparam::kMaskSource, c.source);
    Upload(c.picture);
    ASSERT_EQ(Run(fx, 4), kFFSuccess) << c.what;
    const auto field = ReadFloat(fx.Pipe().Fields().field.Current());
    ASSERT_EQ(field.width, 480);
    ASSERT_EQ(field.height, 16);
    for (int y = 0; y < field.height; y += 5) {
      for (int x = 0; x < field.width; x += 37) {
        const float* t = field.AtGl(x, y);
        EXPECT_NEAR(t[0], c.r, 4e-3) << c.what << " at " << x << "," << y;
        EXPECT_NEAR(t[1], c.r, 4e-3) << c.what;  // a flat coverage blurs to itself
        EXPECT_NEAR(t[2], c.r, 4e-3) << c.what;
        EXPECT_NEAR(t[3], c.a, 4e-3) << c.what;
      }
    }
    TearDownEffect(fx);
  }
}

TEST_F(PipelineFields, FieldSmoothingTakesBigChangesAndEasesSmallOnes) {
  // Full Frame scope keeps the stabiliser out, so only the field blend
  // smooths; its luma channel shows it.
  auto& fx = AddEffect();
  fx.Set(fxparam::kScope, 0.0f);
  Upload(prig::Flat(32, 18, 0.5, 0.5, 0.5, 1.0));
  ASSERT_EQ(Run(fx, 4), kFFSuccess);
  EXPECT_FALSE(fx.Pipe().LastFrame().stabilised);
  EXPECT_NEAR(fx.Pipe().LastFrame().controls.mask.amin, 0.28f, 1e-4);  // Edge_Smooth 0.8 at 60 fps
  auto luma = [&] { return Centre(ReadFloat(fx.Pipe().Fields().field.Current()))[3]; };
  const float before = luma();
  EXPECT_NEAR(before, 128.0f / 255.0f, 2e-3);

  // A small change moves 28 % of the way.
  Upload(prig::Flat(32, 18, 0.53, 0.53, 0.53, 1.0));
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_NEAR(luma(), before + 0.28f * (135.0f - 128.0f) / 255.0f, 1e-3);

  // A big one is taken at once.
  Upload(prig::Flat(32, 18, 1, 1, 1, 1));
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_NEAR(luma(), 1.0f, 2e-3);

  // Edge_Smooth 0: no smoothing at all.
  fx.Set(fxparam::kEdgeSmooth, 0.0f);
  Upload(prig::Flat(32, 18, 0.53, 0.53, 0.53, 1.0));
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_FLOAT_EQ(fx.Pipe().LastFrame().controls.mask.amin, 1.0f);
  EXPECT_NEAR(luma(), 135.0f / 255.0f, 2e-3);
}

// Both blur passes skip the tiles where every tap reads 0; around small
// spots, whose widest taps land at every position against the tiles, each
// pass must still give the whole Gaussian of what it read: across, of the
// coverage (r of the blur target, which the pass across writes), down, of
// the pass across's soft and wide channels.
TEST_F(PipelineFields, BlursAroundSmallSpotsAreWhole) {
  constexpr int W = 480, H = 270;
  harness::Image picture(W, H);
  for (int k = 0; k < 9; ++k) {
    const int x0 = 30 + 49 * k + k % 8, y0 = 20 + 27 * k + (k * 3) % 8;
    for (int y = y0; y < y0 + 2; ++y)
      for (int x = x0; x < x0 + 2; ++x) std::fill(picture.At(x, y), picture.At(x, y) + 4, 255);
  }
  MakeHost(W, H, W, H);
  auto& fx = AddEffect({}, W, H);
  Upload(picture);
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  const harness::FloatImage across = ReadFloat(fx.Pipe().Fields().blur);
  const harness::FloatImage down = ReadFloat(fx.Pipe().Fields().mask);
  ASSERT_EQ(across.height, H);
  // One channel of a row or column, clamped at the edges as the blur reads.
  auto at = [](const harness::FloatImage& img, int x, int y, int c) {
    return img.AtGl(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1))[c];
  };
  auto gaussian = [&](const harness::FloatImage& img, int x, int y, int dx, int dy, int c,
                      int radius, int step, float spread) {
    float sum = 0, weights = 0;
    for (int i = -radius; i <= radius; ++i) {
      const float w = std::exp(-float(i * i) / spread);
      sum += w * at(img, x + i * step * dx, y + i * step * dy, c);
      weights += w;
    }
    return sum / weights;
  };
  int nonzero = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float* a = across.AtGl(x, y);
      const float* d = down.AtGl(x, y);
      EXPECT_NEAR(a[1], gaussian(across, x, y, 1, 0, 0, 4, 1, 8.0f), 2e-3) << x << "," << y;
      EXPECT_NEAR(a[2], gaussian(across, x, y, 1, 0, 0, 7, 3, 32.0f), 2e-3) << x << "," << y;
      EXPECT_NEAR(d[1], gaussian(across, x, y, 0, 1, 1, 4, 1, 8.0f), 2e-3) << x << "," << y;
      EXPECT_NEAR(d[2], gaussian(across, x, y, 0, 1, 2, 7, 3, 32.0f), 2e-3) << x << "," << y;
      nonzero += d[2] > 0.0f;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(nonzero, 9 * 40 * 40);  // each spot's wide blur reaches about 21 texels
}

TEST_F(PipelineFields, AnnouncedAspectSetsTheFieldAndARecreationWarmsUpAgain) {
  auto& fx = AddEffect({}, 1920, 1080);
  ASSERT_EQ(Run(fx, 3), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().field, (Size{480, 270}));
  EXPECT_TRUE(fx.Pipe().Fields().field.warmup.Warm());
  const GLuint old = fx.Pipe().Fields().mask.FramebufferName();

  fx.OnResize(FFGLViewportStruct{0, 0, 480, 8});
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().field, (Size{480, 16}));
  EXPECT_EQ(fx.Pipe().Fields().mask.Height(), 16u);
  EXPECT_EQ(fx.Pipe().Fields().field.warmup.frames, 1);
  EXPECT_EQ(fx.Pipe().Fields().physics.warmup.frames, 1);
  EXPECT_EQ(fx.Pipe().Fields().motion.warmup.frames, 1);
  EXPECT_FLOAT_EQ(fx.Pipe().LastFrame().dt, passes::kDtDefault);  // physics clock restarted
  EXPECT_NE(glIsFramebuffer(old), GL_TRUE);

  // A render-scale change leaves the fields alone.
  const GLuint mask = fx.Pipe().Fields().mask.FramebufferName();
  fx.Set(fxparam::kRenderScale, 3.0f);
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_EQ(fx.Pipe().Fields().mask.FramebufferName(), mask);
}

TEST_F(PipelineFields, StabilisationRunsForAPersonAndForTheReveal) {
  auto& fx = AddEffect();
  struct Case { float scope, edge, motionMode; bool runs, reveals; };
  const Case cases[] = {
      {1, 0.8f, 0, true, false},  // the sand defaults
      {0, 0.8f, 0, false, false}, // full frame without the reveal: the host input is used
      {1, 0.0f, 0, false, false}, // smoothing off
      {1, 0.0f, 1, true, true},   // the reveal needs it
      {0, 0.8f, 1, true, true},
  };
  for (const auto& c : cases) {
    fx.Set(fxparam::kScope, c.scope);
    fx.Set(fxparam::kEdgeSmooth, c.edge);
    fx.Set(fxparam::kMotionMode, c.motionMode);
    ASSERT_EQ(Run(fx, 1), kFFSuccess);
    const auto& r = fx.Pipe().LastFrame();
    EXPECT_EQ(r.stabilised, c.runs) << c.scope << " " << c.edge << " " << c.motionMode;
    EXPECT_EQ(r.revealed, c.reveals) << c.scope << " " << c.edge << " " << c.motionMode;
    EXPECT_EQ(fx.Pipe().Stabilising().Active(), c.runs);
    const GLuint expectedInput = c.runs ? fx.Pipe().Stabilising().Stabilised().Current().TextureName()
                                        : input_->Name();
    EXPECT_EQ(GLuint(fx.texturesAtMain[0]), expectedInput);
  }
}

TEST_F(PipelineFields, StabilisedPairHasTheInputLayoutOrTheScaledRenderSize) {
  MakeHost(40, 24, 64, 32);
  auto& fx = AddEffect();
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_EQ(fx.Pipe().Stabilising().StoredSize(), (Size{64, 32}));
  EXPECT_EQ(fx.Pipe().Stabilising().Stabilised().Current().Width(), 64u);

  // 50%: render 20 x 16. The picture fills 40 x 24 of the 64 x 32 texture,
  // so the pair is 32 x 22 for its picture part to hold 20 x 16 texels.
  fx.Set(fxparam::kRenderScale, 3.0f);
  ASSERT_EQ(Run(fx, 1), kFFSuccess);
  EXPECT_EQ(fx.Pipe().LastFrame().controls.render, (Size{20, 16}));
  EXPECT_EQ(fx.Pipe().Stabilising().StoredSize(), (Size{32, 22}));
  EXPECT_EQ(fx.Pipe().Stabilising().Stabilised().warmup.frames, 1);  // re-made, warming up
}

TEST_F(PipelineFields, APaddedPairIsDrawnWhereItIsReadAndWholeForTheReveal) {
  // The picture fills 40 x 24 of a 64 x 32 texture; picture and padding are
  // one opaque colour, and a fresh pair is transparent black, so a drawn
  // texel shows as that colour and an undrawn one as nothing.
  MakeHost(40, 24, 64, 32, 0, 0, {51, 102, 153, 255});
  struct Case { const char* what; float motionMode, renderScale; Size pair, drawn; };
  const Case cases[] = {
      {"full scale: the picture and a texel more", 0, 1, {64, 32}, {41, 25}},
      // 50%: the pair is 32 x 22, its picture part 20 x 16.5 texels.
      {"half scale", 0, 3, {32, 22}, {21, 18}},
      {"reveal: everything", 1, 1, {64, 32}, {64, 32}},
      {"reveal at half scale", 1, 3, {32, 22}, {32, 22}},
  };
  for (const auto& c : cases) {
    auto& fx = AddEffect();
    fx.Set(fxparam::kMotionMode, c.motionMode);
    fx.Set(fxparam::kRenderScale, c.renderScale);
    ASSERT_EQ(Run(fx, 3), kFFSuccess) << c.what;
    ASSERT_EQ(fx.Pipe().Stabilising().StoredSize(), c.pair) << c.what;
    const harness::FloatImage stab = ReadFloat(fx.Pipe().Stabilising().Stabilised().Current());
    auto drawn = [&](int x, int y) { return stab.AtGl(x, y)[3] > 0.5f; };
    EXPECT_TRUE(drawn(c.drawn.width - 1, c.drawn.height - 1)) << c.what;
    EXPECT_NEAR(stab.AtGl(c.drawn.width - 1, 0)[2], 0.6f, 0.01f) << c.what;
    if (c.drawn.width < c.pair.width) {
      EXPECT_FALSE(drawn(c.drawn.width, 0)) << c.what;
    }
    if (c.drawn.height < c.pair.height) {
      EXPECT_FALSE(drawn(0, c.drawn.height)) << c.what;
    }
    TearDownEffect(fx);
  }
}

TEST_F(PipelineFields, AFlickeringEdgeSettles) {
  auto& fx = AddEffect();
  float alpha[2] = {0, 0};
  for (int i = 0; i < 30; ++i) {
    const double a = (i % 2) ? 0.55 : 0.5;
    Upload(prig::Flat(32, 18, a, a, a, a));
    ASSERT_EQ(Run(fx, 1), kFFSuccess);
    const auto stab = harness::ReadTextureRgba8(
        fx.Pipe().Stabilising().Stabilised().Current().TextureName(), 32, 32);
    alpha[i % 2] = float(stab.Pixel(10, 31 - 5).a);  // inside the picture
  }
  EXPECT_LT(std::fabs(alpha[0] - alpha[1]), 0.02f);  // the input swings by 0.05
  EXPECT_GT(alpha[0], 0.49f);
  EXPECT_LT(alpha[0], 0.56f);
}

TEST_F(PipelineFields, MotionAndRevealTrailsRiseOnChangeAndFadeByTheirDecay) {
  auto& fx = AddEffect();
  fx.Set(fxparam::kMotionMode, 1.0f);
  Upload(prig::Flat(32, 18, 0.2, 0.2, 0.2, 1.0));
  ASSERT_EQ(Run(fx, 4, 30.0), kFFSuccess);
  auto motion = [&] { return Centre(ReadFloat(fx.Pipe().Fields().motion.Current())); };
  EXPECT_NEAR(motion()[0], 0.0f, 1e-3);  // still: no motion
  EXPECT_NEAR(motion()[2], 0.2f, 0.01f); // this frame's luma kept

  Upload(prig::Flat(32, 18, 0.8, 0.8, 0.8, 1.0));
  ASSERT_EQ(Run(fx, 1, 30.0), kFFSuccess);
  EXPECT_NEAR(motion()[0], 1.0f, 1e-3);
  EXPECT_NEAR(motion()[1], 1.0f, 1e-3);
  const auto reveal = [&] {
    const auto& t = fx.Pipe().Stabilising().Reveal().Current();
    return harness::ReadTextureFloat(t.TextureName(), int(t.Width()), int(t.Height()));
  };
  EXPECT_NEAR(reveal().AtGl(8, 8)[0], 1.0f, 0.01f);

  // Static again: both trails fade by Motion_Decay (0.92) per 1/60 s, which
  // at 30 frames per second is 0.92 squared per frame.
  float m = motion()[0];
  float v = reveal().AtGl(8, 8)[0];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Run(fx, 1, 30.0), kFFSuccess);
    EXPECT_NEAR(motion()[1], 0.0f, 1e-3);
    EXPECT_NEAR(motion()[0], m * 0.8464f, 2e-3) << i;
    EXPECT_NEAR(reveal().AtGl(8, 8)[0], v * 0.8464f, 0.01f) << i;
    m = motion()[0];
    v = reveal().AtGl(8, 8)[0];
  }
}

TEST_F(PipelineFields, ABodyMovingRightMovesThePhysicsField) {
  // A soft disc moving right by a quarter pixel a frame: 0.23 uv/s.
  MakeHost(64, 36);
  auto& fx = AddEffect({}, 128, 36);  // a 480 x 135 field
  double cx = 20;
  for (int i = 0; i < 12; ++i, cx += 0.25) {
    Upload(prig::Disc(64, 36, cx, 18, 5));
    ASSERT_EQ(Run(fx, 1), kFFSuccess);
  }
  const auto phys = ReadFloat(fx.Pipe().Fields().physics.CurrentPhys());
  const auto field = ReadFloat(fx.Pipe().Fields().field.Current());
  double vx = 0, vy = 0, dx = 0;
  int inside = 0;
  for (std::size_t k = 0; k < phys.rgba.size(); k += 4) {
    ASSERT_TRUE(std::isfinite(phys.rgba[k]) && std::isfinite(phys.rgba[k + 1]));
    ASSERT_LE(std::fabs(phys.rgba[k + 2]), 0.0801f);
    ASSERT_LE(std::fabs(phys.rgba[k + 3]), 0.0801f);
    if (field.rgba[k + 1] < 0.5f) continue;  // the soft mask: inside the body
    vx += phys.rgba[k];
    vy += phys.rgba[k + 1];
    dx += phys.rgba[k + 2];
    ++inside;
  }
  ASSERT_GT(inside, 100);
  vx /= inside;
  vy /= inside;
  dx /= inside;
  // Where the flow is measured: the disc's leading and trailing edges
  // (mask 0.3 to 0.7) on the rows through its middle, where the edge faces
  // the motion (within 12 degrees: cos^2 above 0.95). There the flow is the
  // true 0.23 less a few percent for the regularisation (2% of the trace)
  // and the velocity mix (0.6 of the new flow a frame), while the spread of
  // the neighbours' velocities blends in the slower inside of the body: the
  // edge reads between three quarters of the speed and the speed.
  double edge = 0;
  int edgeTexels = 0;
  for (int y = field.height / 2 - 8; y <= field.height / 2 + 8; ++y)
    for (int x = 0; x < field.width; ++x) {
      const float g = field.AtGl(x, y)[1];
      if (g < 0.3f || g > 0.7f) continue;
      edge += phys.AtGl(x, y)[0];
      ++edgeTexels;
    }
  ASSERT_GT(edgeTexels, 100);
  edge /= edgeTexels;
  EXPECT_GT(edge, 0.75 * 0.23);
  EXPECT_LT(edge, 1.0 * 0.23);
  EXPECT_LT(std::fabs(vy), 0.1 * vx);
  EXPECT_LT(dx, 0.0);  // the spring lags behind the body
}

TEST_F(PipelineFields, InertiaZeroLeavesTheSpringAtRest) {
  MakeHost(64, 36);
  auto& fx = AddEffect();
  fx.Set(fxparam::kInertia, 0.0f);
  double cx = 20;
  for (int i = 0; i < 8; ++i, cx += 1.5) {
    Upload(prig::Disc(64, 36, cx, 18, 9));
    ASSERT_EQ(Run(fx, 1), kFFSuccess);
  }
  const auto phys = ReadFloat(fx.Pipe().Fields().physics.CurrentPhys());
  const auto spring = ReadFloat(fx.Pipe().Fields().physics.CurrentSpring());
  float speed = 0;
  for (std::size_t i = 0; i < phys.rgba.size(); i += 4) {
    ASSERT_EQ(phys.rgba[i + 2], 0.0f);
    ASSERT_EQ(phys.rgba[i + 3], 0.0f);
    ASSERT_EQ(spring.rgba[i], 0.0f);
    ASSERT_EQ(spring.rgba[i + 1], 0.0f);
    speed = std::fmax(speed, phys.rgba[i]);
  }
  EXPECT_GT(speed, 0.05f);  // the body velocity is measured all the same
}

}  // namespace
