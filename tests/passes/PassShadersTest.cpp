// Each pass shader on its own, on small textures filled from the CPU.
#include <gtest/gtest.h>

#include <cmath>

#include "GlslTexts.h"
#include "ShaderRig.h"
#include "passes/FieldTargets.h"
#include "passes/PassPrograms.h"
#include "support/Glslang.h"

namespace {

using rig::Texel;
using rig::Texture;

class PassShaders : public rig::ShaderRig {};

float Smooth(float a, float b, float x) {
  float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float Luma(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

TEST_F(PassShaders, MaskModesOnAUniformPicture) {
  const GLuint p = Program(glsl::passes_mask);
  Texture field = Make(8, 4, GL_RGBA32F, Texel{});
  struct Case { const char* what; Texel input; float mode, key, r, a; };
  const Case cases[] = {
      {"luma key at 0.10", {0.1f, 0.1f, 0.1f, 1}, 1, 0.12f, 0.15625f, 0.1f},
      {"half-transparent white, alpha", {0.5f, 0.5f, 0.5f, 0.5f}, 0, 0.12f, 0.5f, 0.5f},
      {"half-transparent white, luma key", {0.5f, 0.5f, 0.5f, 0.5f}, 1, 0.12f, 1, 0.5f},
      {"transparent keeps out of the key", {0.8f, 0.8f, 0.8f, 0}, 1, 0.12f, 0, 0},
      {"opaque alpha", {0.2f, 0.4f, 0.6f, 1}, 0, 0.12f, 1, Luma(0.2f, 0.4f, 0.6f)},
      {"full frame", {0.1f, 0.1f, 0.1f, 0.3f}, 2, 0.12f, 1, 0.1f},
      {"full frame of nothing", {0, 0, 0, 0}, 2, 0.12f, 1, 0},
  };
  for (const auto& c : cases) {
    Texture input = Make(16, 8, GL_RGBA32F, c.input);
    Sampler(p, "inputTexture", 0);
    Uniform(p, "maxUV", 1, 1);
    Uniform(p, "fieldTexel", 1.0f / 8, 1.0f / 4);
    Uniform(p, "maskMode", c.mode);
    Uniform(p, "lumaKey", c.key);
    Draw(field, {{0, &input}});
    for (const Texel& t : Read(field)) {
      EXPECT_NEAR(t[0], c.r, 1e-4) << c.what;
      EXPECT_FLOAT_EQ(t[1], 0) << c.what;
      EXPECT_FLOAT_EQ(t[2], 0) << c.what;
      EXPECT_NEAR(t[3], c.a, 1e-4) << c.what;
    }
  }
}

TEST_F(PassShaders, MaskReadsOnlyTheVisiblePicture) {
  // A 16x8 texture whose visible 8x4 corner is opaque on its left half and
  // empty on its right; to the right of the picture the texture is opaque.
  const GLuint p = Program(glsl::passes_mask);
  Texture input = Make(16, 8, GL_RGBA32F, [](int x, int) {
    return Texel{0, 0, 0, (x >= 8 || x < 4) ? 1.0f : 0.0f};
  });
  Texture field = Make(8, 4, GL_RGBA32F, Texel{});
  Sampler(p, "inputTexture", 0);
  Uniform(p, "maxUV", 0.5f, 0.5f);
  Uniform(p, "fieldTexel", 1.0f / 8, 1.0f / 4);
  Uniform(p, "maskMode", 0);
  Uniform(p, "lumaKey", 0.12f);
  Draw(field, {{0, &input}});
  for (int y = 0; y < 4; ++y) {
    EXPECT_NEAR(At(field, 1, y)[0], 1.0f, 1e-4) << y;
    EXPECT_NEAR(At(field, 6, y)[0], 0.0f, 1e-4) << y;
  }
}

TEST_F(PassShaders, BlurSpreadsCoverageIntoSoftAndWideChannels) {
  const GLuint p = Program(glsl::passes_blur);
  const int W = 32, H = 8;
  auto clampi = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
  auto small = [&](const std::function<float(int)>& f, int at, int n) {
    float s = 0, w = 0;
    for (int i = -4; i <= 4; ++i) {
      const float k = std::exp(-float(i * i) / 8.0f);
      s += k * f(clampi(at + i, n));
      w += k;
    }
    return s / w;
  };
  auto large = [&](const std::function<float(int)>& f, int at, int n) {
    float s = 0, w = 0;
    for (int i = -7; i <= 7; ++i) {
      const float k = std::exp(-float(i * i) / 32.0f);
      s += k * f(clampi(at + 3 * i, n));
      w += k;
    }
    return s / w;
  };

  // Horizontal: r (a step) goes into g and b; r and a pass through.
  auto stepR = [](int x) { return x >= 16 ? 1.0f : 0.0f; };
  Texture src = Make(W, H, GL_RGBA32F, [&](int x, int) { return Texel{stepR(x), 0.7f, 0.2f, 0.3f}; });
  Texture out = Make(W, H, GL_RGBA32F, Texel{});
  Sampler(p, "src", 0);
  Uniform(p, "dir", 1.0f / W, 0);
  Uniform(p, "passIndex", 0);
  Draw(out, {{0, &src}});
  auto h = Read(out);
  for (int x = 0; x < W; ++x) {
    const Texel t = h[size_t(3 * W + x)];
    EXPECT_FLOAT_EQ(t[0], stepR(x));
    EXPECT_NEAR(t[1], small(stepR, x, W), 1e-5) << x;
    EXPECT_NEAR(t[2], large(stepR, x, W), 1e-5) << x;
    EXPECT_FLOAT_EQ(t[3], 0.3f);
  }

  // Vertical: g into g and b into b, each with its own kernel; r and a pass.
  auto g = [](int y) { return y >= 4 ? 1.0f : 0.0f; };
  auto b = [](int y) { return float(y) / 7.0f; };
  Texture src2 = Make(4, H, GL_RGBA32F, [&](int, int y) { return Texel{0.9f, g(y), b(y), 0.4f}; });
  Texture out2 = Make(4, H, GL_RGBA32F, Texel{});
  Uniform(p, "dir", 0, 1.0f / H);
  Uniform(p, "passIndex", 1);
  Draw(out2, {{0, &src2}});
  auto v = Read(out2);
  for (int y = 0; y < H; ++y) {
    const Texel t = v[size_t(y * 4 + 1)];
    EXPECT_FLOAT_EQ(t[0], 0.9f);
    EXPECT_NEAR(t[1], small(g, y, H), 1e-5) << y;
    EXPECT_NEAR(t[2], large(b, y, H), 1e-5) << y;
    EXPECT_FLOAT_EQ(t[3], 0.4f);
  }
}

TEST_F(PassShaders, FieldBlendEasesSmallChangesAndTakesLargeOnes) {
  const GLuint p = Program(glsl::passes_field_blend);
  // Four channels, four situations: a small flicker (0.03), a real change
  // (0.4), no change, and a change of 0.1.
  const Texel cur{0.5f, 0.9f, 0.2f, 0.0f};
  const Texel prev{0.47f, 0.5f, 0.2f, 0.1f};
  Texture c = Make(4, 4, GL_RGBA32F, cur);
  Texture pr = Make(4, 4, GL_RGBA32F, prev);
  Texture out = Make(4, 4, GL_RGBA32F, Texel{});
  struct Case { float amin, warm; Texel expected; };
  const float a3 = 0.28f + Smooth(0.06f, 0.35f, 0.1f);
  const Case cases[] = {
      {0.28f, 1, {0.47f + 0.28f * 0.03f, 0.9f, 0.2f, 0.1f - a3 * 0.1f}},
      {0.28f, 0, cur},  // warming up: the new field as it is
      {1.0f, 1, cur},   // smoothing off
  };
  for (const auto& k : cases) {
    Sampler(p, "curTex", 0);
    Sampler(p, "prevTex", 1);
    Uniform(p, "amin", k.amin);
    Uniform(p, "warm", k.warm);
    Draw(out, {{0, &c}, {1, &pr}});
    const Texel t = At(out, 2, 2);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(t[ch], k.expected[ch], 1e-5) << k.amin << " " << ch;
  }
}

TEST_F(PassShaders, StabiliserSettlesAFlickeringEdge) {
  const GLuint p = Program(glsl::passes_stabilise);
  Texture pair[2] = {Make(4, 4, GL_RGBA8, Texel{}), Make(4, 4, GL_RGBA8, Texel{})};
  Sampler(p, "inputTexture", 0);
  Sampler(p, "prevTex", 1);
  Uniform(p, "texel", 0.25f, 0.25f);
  Uniform(p, "amin", 0.28f);
  int index = 0;
  int warmup = 2;
  float alpha[2] = {0, 0};
  for (int frame = 0; frame < 40; ++frame) {
    const float a = (frame % 2) ? 0.55f : 0.5f;
    Texture in = Make(4, 4, GL_RGBA32F, Texel{a, a, a, a});  // white
    Uniform(p, "warm", warmup <= 0 ? 1.0f : 0.0f);
    Draw(pair[1 - index], {{0, &in}, {1, &pair[index]}});
    index = 1 - index;
    if (warmup > 0) --warmup;
    if (frame == 0) {  // warming: the input
      EXPECT_NEAR(At(pair[index], 1, 1)[3], 0.5f, 0.003f);
    }
    alpha[frame % 2] = At(pair[index], 1, 1)[3];
  }
  // The input swings by 0.05 each frame; the settled output by well under half that.
  EXPECT_LT(std::fabs(alpha[0] - alpha[1]), 0.015f);
  EXPECT_GT(alpha[0], 0.5f);
  EXPECT_LT(alpha[0], 0.55f);
  const Texel t = At(pair[index], 1, 1);
  EXPECT_NEAR(t[0], t[3], 0.005f);  // still white, premultiplied
}

TEST_F(PassShaders, StabiliserCases) {
  const GLuint p = Program(glsl::passes_stabilise);
  Texture out = Make(4, 4, GL_RGBA32F, Texel{});
  const float k = 0.28f + Smooth(0.1f, 0.45f, 0.2f);
  const float faded = 0.2f - k * 0.2f;
  struct Case { const char* what; Texel input, prev; float amin, warm; Texel expected; };
  const Case cases[] = {
      {"alpha jump is taken at once", {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0, 0}, 0.28f, 1, {0.3f, 0.3f, 0.3f, 1}},
      {"gone transparent: previous colour, fading alpha", {0, 0, 0, 0}, {0.16f, 0.08f, 0.04f, 0.2f},
       0.28f, 1, {0.8f * faded, 0.4f * faded, 0.2f * faded, faded}},
      {"warming up passes the input", {0.1f, 0.2f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.9f}, 0.28f, 0,
       {0.1f, 0.2f, 0.3f, 0.5f}},
      {"Edge_Smooth 0 copies", {0.1f, 0.2f, 0.3f, 0.5f}, {0.2f, 0.2f, 0.2f, 0.52f}, 1.0f, 1,
       {0.1f, 0.2f, 0.3f, 0.5f}},
      {"nothing anywhere is black", {0, 0, 0, 0}, {0, 0, 0, 0}, 0.28f, 1, {0, 0, 0, 0}},
      {"invalid input stays premultiplied", {0.9f, 0.1f, 0.1f, 0.5f}, {0, 0, 0, 0.5f}, 0.28f, 1,
       {0.5f, 0.1f, 0.1f, 0.5f}},
  };
  for (const auto& c : cases) {
    Texture in = Make(4, 4, GL_RGBA32F, c.input);
    Texture prev = Make(4, 4, GL_RGBA32F, c.prev);
    Sampler(p, "inputTexture", 0);
    Sampler(p, "prevTex", 1);
    Uniform(p, "texel", 0.25f, 0.25f);
    Uniform(p, "amin", c.amin);
    Uniform(p, "warm", c.warm);
    Draw(out, {{0, &in}, {1, &prev}});
    const Texel t = At(out, 1, 1);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(t[ch], c.expected[ch], 1e-4) << c.what << " " << ch;
  }
}

TEST_F(PassShaders, RevealCountsChangedNeighboursAndKeepsAFadingTrail) {
  const GLuint p = Program(glsl::passes_reveal);
  // A white 4x4 block appears on black; the trail so far is 0.5 everywhere.
  auto block = [](int x, int y) { return x >= 4 && x < 8 && y >= 4 && y < 8; };
  Texture cur = Make(16, 16, GL_RGBA32F, [&](int x, int y) {
    return block(x, y) ? Texel{1, 1, 1, 1} : Texel{0, 0, 0, 1};
  });
  Texture prev = Make(16, 16, GL_RGBA32F, Texel{0, 0, 0, 1});
  Texture hist = Make(16, 16, GL_RGBA32F, Texel{0.5f, 0, 0, 1});
  Texture out = Make(16, 16, GL_RGBA32F, Texel{});
  Sampler(p, "curTex", 0);
  Sampler(p, "prevTex", 1);
  Sampler(p, "histTex", 2);
  Uniform(p, "texel", 1.0f / 16, 1.0f / 16);
  Uniform(p, "thr", 0.14f - 0.6f * 0.11f);
  Uniform(p, "decay", 0.9f);
  for (float warm : {1.0f, 0.0f}) {
    Uniform(p, "warm", warm);
    Draw(out, {{0, &cur}, {1, &prev}, {2, &hist}});
    struct Case { int x, y; float raw; };
    const Case cases[] = {
        {5, 5, 1.0f},                        // inside: all nine changed
        {8, 5, Smooth(2.5f, 5.0f, 3.0f)},    // beside an edge: three (0.104)
        {8, 8, 0.0f},                        // diagonal to a corner: one
        {12, 12, 0.0f},                      // far away
    };
    for (const auto& c : cases) {
      const Texel t = At(out, c.x, c.y);
      const float raw = c.raw * warm;
      EXPECT_NEAR(t[1], raw, 1e-4) << c.x << "," << c.y << " warm " << warm;
      EXPECT_NEAR(t[0], std::fmax(raw, 0.45f), 1e-4) << c.x << "," << c.y;
      EXPECT_FLOAT_EQ(t[2], 0);
      EXPECT_FLOAT_EQ(t[3], 1);
    }
  }
  EXPECT_NEAR(Smooth(2.5f, 5.0f, 3.0f), 0.104f, 1e-3);
}

TEST_F(PassShaders, MotionDetectsLumaChangesAtItsSensitivity) {
  const GLuint p = Program(glsl::passes_motion);
  Texture out = Make(8, 4, GL_RGBA32F, Texel{});
  struct Case { float now, before, sens, warm, raw; };
  const Case cases[] = {
      {0.3f, 0.3f, 0.5f, 1, 0},                               // still
      {0.35f, 0.3f, 1.0f, 1, 1},                              // 0.05 at full sensitivity
      {0.35f, 0.3f, 0.0f, 1, 0},                              // 0.05 at none
      {0.33f, 0.3f, 1.0f, 1, Smooth(0.012f, 0.05f, 0.03f)},   // part way
      {0.7f, 0.3f, 0.0f, 1, Smooth(0.14f, 0.37f, 0.4f)},      // a big change at none
      {0.9f, 0.3f, 1.0f, 0, 0},                               // warming up
  };
  for (const auto& c : cases) {
    Texture in = Make(16, 8, GL_RGBA32F, Texel{c.now, c.now, c.now, 1});
    Texture prev = Make(8, 4, GL_RGBA32F, Texel{0.6f, 0.2f, c.before, 1});
    Sampler(p, "inputTexture", 0);
    Sampler(p, "prevTex", 1);
    Uniform(p, "maxUV", 1, 1);
    Uniform(p, "fieldTexel", 1.0f / 8, 1.0f / 4);
    Uniform(p, "sens", c.sens);
    Uniform(p, "decay", 0.846f);
    Uniform(p, "warm", c.warm);
    Draw(out, {{0, &in}, {1, &prev}});
    const Texel t = At(out, 3, 2);
    EXPECT_NEAR(t[1], c.raw, 1e-3) << c.now << " vs " << c.before << " sens " << c.sens;
    EXPECT_NEAR(t[0], std::fmax(c.raw, 0.6f * 0.846f), 1e-3);  // the trail fades, never sticks
    EXPECT_NEAR(t[2], c.now, 1e-5);                           // this frame's luma for the next
    EXPECT_FLOAT_EQ(t[3], 1);
  }
}

// Runs both physics stages over a series of mask fields, as the pipeline does.
struct PhysicsRun {
  Texture phys[2], spring[2];
  MultiTargetFramebuffer both[2];  // spring[i] and phys[i]
  int index = 0;
  int warmup = 2;
};

class PhysicsShader : public PassShaders {
 protected:
  static constexpr int W = 64, H = 36;

  void SetUp() override {
    PassShaders::SetUp();
    program_ = Program(glsl::passes_physics);
    for (int i = 0; i < 2; ++i) {
      run_.phys[i] = Make(W, H, GL_RGBA16F, Texel{});
      run_.spring[i] = Make(W, H, GL_RGBA16F, Texel{});
      ASSERT_TRUE(run_.both[i].Create({run_.spring[i].get(), run_.phys[i].get()}));
    }
  }

  void TearDown() override {
    for (MultiTargetFramebuffer& b : run_.both) b.Free();
    PassShaders::TearDown();
  }

  // A soft round body (sigma 4 texels) centred at (cx, cy) in texels.
  Texture Body(float cx, float cy) {
    return Make(W, H, GL_RGBA16F, [=](int x, int y) {
      const float dx = x - cx, dy = y - cy;
      const float g = std::exp(-(dx * dx + dy * dy) / (2.0f * 16.0f));
      return Texel{g, g, g, 0.5f * g};
    });
  }

  // One physics draw of program p from the run's current state into out.
  void DrawPhysics(GLuint p, const MultiTargetFramebuffer& out, const Texture& field, float inertia,
                   float dt) {
    Sampler(p, "fieldTex", 0);
    Sampler(p, "physTex", 1);
    Sampler(p, "physVTex", 2);
    Uniform(p, "fieldTexel", 1.0f / W, 1.0f / H);
    Uniform(p, "dt", dt);
    Uniform(p, "warm", run_.warmup <= 0 ? 1.0f : 0.0f);
    Uniform(p, "inertia", inertia);
    const int i = run_.index;
    Draw(out, {{0, &field}, {1, &run_.phys[i]}, {2, &run_.spring[i]}});
  }

  void Step(const Texture& field, float inertia, float dt = 1.0f / 60.0f) {
    DrawPhysics(program_, run_.both[1 - run_.index], field, inertia, dt);
    run_.index = 1 - run_.index;
    if (run_.warmup > 0) --run_.warmup;
  }

  GLuint program_ = 0;
  PhysicsRun run_;
};

TEST_F(PhysicsShader, ABodyMovingRightGetsPositiveVelocityAndLagsBehind) {
  float cx = 20;
  for (int frame = 0; frame < 12; ++frame, cx += 0.5f) {
    Texture f = Body(cx, 18);
    Step(f, 1.0f);
    if (frame < 2) {
      for (const Texel& t : Read(run_.phys[run_.index]))
        for (float v : t) EXPECT_FLOAT_EQ(v, 0) << "warming up";
    }
  }
  const auto phys = Read(run_.phys[run_.index]);
  const Texel centre = phys[size_t(18 * W + int(cx))];
  // 0.5 texel a frame at 60 frames per second is 0.469 uv/s. For a round
  // body the trace splits evenly between x and y, so the regularisation
  // (2% of it) takes up to 4% off the flow, and in the steady state of the
  // velocity mix (0.6 of the new flow a frame, the rest kept at 0.975) the
  // velocity is 0.98 of the flow: between 0.9 of the speed and the speed,
  // with 2% above for the sampled gradients.
  const float speed = 0.5f * 60.0f / W;
  EXPECT_GT(centre[0], 0.9f * speed);
  EXPECT_LT(centre[0], 1.02f * speed);
  EXPECT_LT(std::fabs(centre[1]), 0.3f * centre[0]);
  EXPECT_LT(centre[2], 0.0f);  // the spring lags behind the body
  for (const Texel& t : phys) {
    EXPECT_LE(std::fabs(t[2]), 0.08f + 1e-4f);
    EXPECT_LE(std::fabs(t[3]), 0.08f + 1e-4f);
    for (float v : t) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(PhysicsShader, InertiaZeroNeverForcesTheSpring) {
  float cx = 20;
  for (int frame = 0; frame < 8; ++frame, cx += 1.0f) {
    Texture f = Body(cx, 18);
    Step(f, 0.0f);
  }
  const auto phys = Read(run_.phys[run_.index]);
  const auto spring = Read(run_.spring[run_.index]);
  float maxVel = 0;
  for (size_t i = 0; i < phys.size(); ++i) {
    EXPECT_EQ(phys[i][2], 0.0f);
    EXPECT_EQ(phys[i][3], 0.0f);
    EXPECT_EQ(spring[i][0], 0.0f);
    EXPECT_EQ(spring[i][1], 0.0f);
    maxVel = std::fmax(maxVel, phys[i][0]);
  }
  EXPECT_GT(maxVel, 0.1f);  // the body velocity is still measured
}

TEST_F(PhysicsShader, AStillBodyHasNoVelocityAndKeepsItsSignal) {
  Texture f = Body(30, 18);
  for (int frame = 0; frame < 6; ++frame) Step(f, 1.0f);
  const auto phys = Read(run_.phys[run_.index]);
  for (const Texel& t : phys)
    for (float v : t) EXPECT_NEAR(v, 0.0f, 1e-3f);
  // The spring texture carries this frame's soft mask and luma for the next.
  const Texel s = At(run_.spring[run_.index], 30, 18);
  EXPECT_NEAR(s[2], 1.0f, 1e-3);
  EXPECT_NEAR(s[3], 0.5f, 1e-3);
}

// The flow tile test against the physics draw's two forms: wherever it
// leaves a tile quiet, the form without the flow writes what the full form
// writes. Small sharp squares move over a flat ground (one far tap on an
// edge lifts the flow's weight above 0: a footprint a texel short fails),
// faint stripes move whose trace is a little above the weight's threshold
// (a threshold a few times too high fails), beside a soft body and a flat
// plateau, so quiet and busy tiles both occur and the flow matters.
TEST_F(PhysicsShader, FlowTilesLeaveQuietOnlyTexelsWhoseFlowIsUnused) {
  const passes::PassProgramRow* quietRow = nullptr;
  for (const passes::PassProgramRow& row : passes::PassProgramTable().Rows())
    if (std::string(row.name) == "physics quiet") quietRow = &row;
  ASSERT_NE(quietRow, nullptr);
  const GLuint quiet = Program(quietRow->source(nullptr, 0).FragmentText().c_str());
  const GLuint tiles = Program(glsl::passes_flow_tiles);
  constexpr int kTile = passes::kFieldTilePixels;
  Texture flags = Make((W + kTile - 1) / kTile, (H + kTile - 1) / kTile, GL_RGBA8, Texel{});
  Texture quietPhys = Make(W, H, GL_RGBA16F, Texel{});
  Texture quietSpring = Make(W, H, GL_RGBA16F, Texel{});
  MultiTargetFramebuffer quietBoth;
  ASSERT_TRUE(quietBoth.Create({quietSpring.get(), quietPhys.get()}));

  auto scene = [](int frame, float odd) {
    return [=](int x, int y) {
      float g = 0, a = 0;
      if (x >= 48 && y >= 24) g = 0.6f, a = 0.3f;  // the plateau
      const float dx = x - (30.0f + frame), dy = y - 28.0f;
      g += 0.8f * std::exp(-(dx * dx + dy * dy) / 18.0f);  // the soft body
      if (x < 16 && y >= 28) g = 0.08f * float((x + frame) / 2 % 2);
      // Two squares crossing the ground in opposite directions, through
      // every position against the tiles.
      const int sx[2] = {3 + frame, 50 - frame}, sy[2] = {2, 17};
      for (int k = 0; k < 2; ++k)
        if (x >= sx[k] && x < sx[k] + 2 && y >= sy[k] && y < sy[k] + 2) g = 1, a = 0.7f;
      if (x == 40 && y == 12) g = odd;
      return Texel{g, g, g, a};
    };
  };
  auto flagged = [&](const std::vector<Texel>& f, int x, int y) {
    return f[size_t(y / kTile) * size_t(flags.Width()) + size_t(x / kTile)][0] > 0.5f;
  };

  int quietTexels = 0, busyTexels = 0, flowTexels = 0;
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame);
    Texture field = Make(W, H, GL_RGBA16F, scene(frame, 0.0f));
    testkit::SetInt(tiles, "tilePixels", kTile);
    Sampler(tiles, "fieldTex", 0);
    Uniform(tiles, "fieldTexel", 1.0f / W, 1.0f / H);
    Draw(flags, {{0, &field}});
    DrawPhysics(quiet, quietBoth, field, 1.0f, 1.0f / 60.0f);
    Step(field, 1.0f);
    const auto f = Read(flags);
    const auto phys = Read(run_.phys[run_.index]), spring = Read(run_.spring[run_.index]);
    const auto qPhys = Read(quietPhys), qSpring = Read(quietSpring);
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const size_t i = size_t(y * W + x);
        float differs = 0;
        for (int c = 0; c < 4; ++c)
          differs = std::fmax(differs, std::fmax(std::fabs(phys[i][c] - qPhys[i][c]),
                                                 std::fabs(spring[i][c] - qSpring[i][c])));
        if (differs > 1e-3f) ++flowTexels;
        if (flagged(f, x, y)) {
          ++busyTexels;
        } else {
          ++quietTexels;
          EXPECT_LE(differs, 1e-6f) << "quiet texel " << x << ", " << y;
        }
      }
    }
  }
  EXPECT_GT(quietTexels, W * H * 10 / 5);
  EXPECT_GT(busyTexels, W * H * 10 / 5);
  EXPECT_GT(flowTexels, W * H);

  // A NaN or infinity in the field makes its tile busy.
  for (float odd : {NAN, INFINITY}) {
    Texture field = Make(W, H, GL_RGBA16F, scene(0, odd));
    testkit::SetInt(tiles, "tilePixels", kTile);
    Draw(flags, {{0, &field}});
    EXPECT_TRUE(flagged(Read(flags), 40, 12)) << odd;
  }
  quietBoth.Free();
}

// Every framework pass program's fragment text, with its defines, as the
// reference compiler sees it (effect programs are checked with their
// effects).
TEST(PassPrograms, FragmentTextsPassTheReferenceCompiler) {
  std::vector<std::string> texts;
  for (const passes::PassProgramRow& row : passes::PassProgramTable().Rows()) {
    const ProgramSource source = row.source(nullptr, 0);
    if (!source.fragment.empty()) texts.push_back(source.FragmentText());
  }
  std::string log;
  EXPECT_TRUE(testkit::GlslangAccepts(texts, &log)) << log;
}

TEST_F(PassShaders, InertiaLowPassIsAWeightedGoldenAngleDisc) {
  const GLuint p = Program(glsl::passes_inertia);
  const int W = 64, H = 36;
  // Displacement x grows linearly across the picture (bilinear filtering
  // reproduces it exactly); y is constant.
  Texture phys = Make(W, H, GL_RGBA32F, [](int x, int) { return Texel{9, 9, (x + 0.5f) / 64.0f, 0.25f}; });
  Texture out = Make(W, H, GL_RGBA32F, Texel{});
  const float asp = float(H) / W;
  Sampler(p, "physTex", 0);
  Uniform(p, "aspYX", asp);
  Draw(out, {{0, &phys}});
  auto expected = [&](int x) {
    const float u = (x + 0.5f) / W;
    float s = 0;
    for (int k = 0; k < 9; ++k) {
      const float rr = k == 0 ? 0.0f : 0.04f * std::sqrt(k / 8.0f);
      const float ox = std::cos(2.39996f * k) * rr * asp;
      const float sample = std::fmax(std::fmin(u + ox, 1.0f - 0.5f / W), 0.5f / W);
      s += (k == 0 ? 2.0f : 1.0f) * sample;
    }
    return s / 10.0f;
  };
  for (int x : {0, 32, 63}) {
    const Texel t = At(out, x, 18);
    EXPECT_NEAR(t[0], expected(x), 2e-4) << x;
    EXPECT_NEAR(t[1], 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(t[2], 0);
    EXPECT_FLOAT_EQ(t[3], 1);
  }
}

TEST_F(PassShaders, CopiesReadTheVisiblePictureAndTheWholeSource) {
  Texture src = Make(8, 8, GL_RGBA32F, [](int x, int y) {
    return (x < 4 && y < 4) ? Texel{0.2f, 0.4f, 0.6f, 1} : Texel{1, 0, 0, 1};
  });
  Texture out = Make(4, 4, GL_RGBA32F, Texel{});
  const GLuint capture = Program(glsl::passes_input_copy);
  Sampler(capture, "inputTexture", 0);
  Uniform(capture, "maxUV", 0.5f, 0.5f);
  Draw(out, {{0, &src}});
  EXPECT_NEAR(At(out, 1, 1)[1], 0.4f, 1e-5);  // inside the picture only
  const GLuint copy = Program(glsl::passes_plain_copy);
  Sampler(copy, "src", 0);
  Texture big = Make(8, 8, GL_RGBA32F, Texel{});
  Draw(big, {{0, &src}});
  EXPECT_NEAR(At(big, 6, 6)[0], 1.0f, 1e-5);
  EXPECT_NEAR(At(big, 1, 1)[2], 0.6f, 1e-5);
}

}  // namespace
