// The framework's mains on the GPU, assembled around small test effects:
// the wrapper main's inertia displacement, studio 3D threshold and motion
// reveal, and the pre and state mains' clamps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GpuTest.h"
#include "ShaderTestSupport.h"
#include "framework/ShaderAssembly.h"

namespace shadertest {
namespace {

constexpr int kWidth = 8;
constexpr int kHeight = 4;
constexpr float kMaxU = 0.75f;
constexpr float kMaxV = 0.5f;

// Reports where it samples (its i_uv becomes fxUV) and the undisplaced position.
const char kWhereEffect[] = R"glsl(
vec4 fxPre( vec2 uv ) { return vec4( 1e9, -1e9, uv ); }
vec4 fxState( vec2 uv ) { return vec4( -3.0, 1e9, uv ); }
void main()
{
	fragColor = vec4( i_uv, fxUV0 );
}
)glsl";

// A constant premultiplied colour.
const char kFlatEffect[] = R"glsl(
void main()
{
	fragColor = vec4( 0.1, 0.2, 0.3, 0.5 );
}
)glsl";

float CentreU(int x) { return (x + 0.5f) / kWidth * kMaxU; }
float CentreV(int y) { return (y + 0.5f) / kHeight * kMaxV; }

class WrapperMain : public GpuTest {
 protected:
  std::unique_ptr<GpuProgram> Build(const char* source, char which) {
    assembly::AssemblyInput in;
    in.source = source;
    in.studio3D = true;
    in.frameworkMotion = true;
    in.preEnabled = true;
    in.stateEnabled = true;
    const assembly::AssembledPrograms out = assembly::AssembleEffectPrograms(in);
    const std::string& text = which == 'm' ? out.mainText : which == 'p' ? out.preText : out.stateText;
    std::string log;
    auto program = GpuProgram::Build(CompilerText(FrameworkParamNames(), text), &log);
    EXPECT_TRUE(program) << log;
    if (program) {
      program->SetVec2("maxUV", kMaxU, kMaxV);
      program->SetVec2("resolution", 160.0f, 90.0f);
      program->SetFloat("Inertia", 0.0f);
      program->SetFloat("Studio_3D", 0.0f);
      program->SetFloat("Motion_Mode", 0.0f);
      program->SetFloat("Motion", 1.0f);
      program->SetFloat("fxInertiaPre", 0.0f);
    }
    return program;
  }
};

TEST_F(WrapperMain, InertiaDisplacesTheSamplingPositionAsOnePiece) {
  auto program = Build(kWhereEffect, 'm');
  ASSERT_TRUE(program);
  const float ramp = [] {  // smoothstep( 0.0015, 0.005, 0.003 )
    const float t = 0.0015f / 0.0035f;
    return t * t * (3.0f - 2.0f * t);
  }();
  struct Case {
    const char* what;
    float inertia;
    Texel spring;     // physField: ba the spring displacement
    float pre;        // fxInertiaPre
    Texel lowPassed;  // inertiaField: rg
    float shiftU, shiftV;  // expected Dm * Inertia, in uv of the picture
  };
  const Case cases[] = {
      {"Inertia 0 never moves", 0.0f, {0, 0, 0.03f, 0.04f}, 0.0f, {}, 0.0f, 0.0f},
      {"below 0.0015 is dropped", 1.0f, {0, 0, 0.001f, 0.0f}, 0.0f, {}, 0.0f, 0.0f},
      {"0.003 is eased in", 1.0f, {0, 0, 0.003f, 0.0f}, 0.0f, {}, 0.003f * ramp, 0.0f},
      {"0.05 is limited to 0.02", 1.0f, {0, 0, 0.03f, 0.04f}, 0.0f, {}, 0.012f, 0.016f},
      {"Inertia 2 doubles the limited shift", 2.0f, {0, 0, -0.03f, 0.04f}, 0.0f, {}, -0.024f, 0.032f},
      {"the once-per-frame low-pass replaces the taps", 1.0f, {0, 0, 0.03f, 0.04f}, 1.0f,
       {0.006f, -0.008f}, 0.006f, -0.008f},
  };
  for (const Case& c : cases) {
    program->SetFloat("Inertia", c.inertia);
    program->SetFloat("fxInertiaPre", c.pre);
    program->SetTexture("physField", 4, 4, std::vector<Texel>(16, c.spring), true);
    program->SetTexture("inertiaField", 4, 4, std::vector<Texel>(16, c.lowPassed), true);
    const std::vector<Texel> got = program->Draw(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Texel& v = got[y * kWidth + x];
        EXPECT_NEAR(v.x, CentreU(x) - c.shiftU * kMaxU, 1e-6f) << c.what << " at " << x << "," << y;
        EXPECT_NEAR(v.y, CentreV(y) - c.shiftV * kMaxV, 1e-6f) << c.what << " at " << x << "," << y;
        EXPECT_NEAR(v.z, CentreU(x), 1e-6f) << c.what;
        EXPECT_NEAR(v.w, CentreV(y), 1e-6f) << c.what;
      }
    }
  }
}

TEST_F(WrapperMain, StudioThreeDStartsAboveItsThreshold) {
  auto program = Build(kFlatEffect, 'm');
  ASSERT_TRUE(program);
  program->SetTexture("inputTexture", 2, 2, std::vector<Texel>(4, Texel{1.0f, 0.0f, 0.0f, 1.0f}), true);
  program->SetFloat("Studio_3D", 0.001f);
  for (const Texel& v : program->Draw(kWidth, kHeight)) {
    EXPECT_EQ(v.x, 0.1f);
    EXPECT_EQ(v.y, 0.2f);
    EXPECT_EQ(v.z, 0.3f);
    EXPECT_EQ(v.w, 0.5f);
  }
  program->SetFloat("Studio_3D", 1.0f);
  bool changed = false;
  for (const Texel& v : program->Draw(kWidth, kHeight)) {
    EXPECT_TRUE(ValidPremultiplied(v)) << Str(v);
    changed = changed || std::fabs(v.x - 0.1f) > 1e-3f;
  }
  EXPECT_TRUE(changed);
}

TEST_F(WrapperMain, MotionRevealShowsTheInputWhereNothingMoves) {
  auto program = Build(kFlatEffect, 'm');
  ASSERT_TRUE(program);
  const Texel input{1.0f, 0.0f, 0.0f, 1.0f};
  const Texel effect{0.1f, 0.2f, 0.3f, 0.5f};
  program->SetTexture("inputTexture", 2, 2, std::vector<Texel>(4, input), true);
  // Laid out like the input texture: still on its left half, moving on its
  // right. The picture covers 0.75 of the texture's width, so the boundary
  // falls between pixels 4 and 5 (it would fall between 3 and 4 if the
  // field were read at the picture's own coordinates).
  program->SetTexture("revealField", 2, 1, {Texel{0.0f}, Texel{1.0f}}, false);
  struct Case {
    float mode, motion;
    float stillWeight;  // how much effect shows where nothing moves
  };
  for (const Case c : {Case{1.0f, 1.0f, 0.0f}, Case{1.0f, 0.5f, 0.5f}, Case{0.0f, 1.0f, 1.0f},
                       Case{1.0f, 0.001f, 1.0f}}) {
    program->SetFloat("Motion_Mode", c.mode);
    program->SetFloat("Motion", c.motion);
    const std::vector<Texel> got = program->Draw(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
      const float k = x <= 4 ? c.stillWeight : 1.0f;
      const Texel& v = got[x];
      EXPECT_NEAR(v.x, input.x + (effect.x - input.x) * k, 1e-6f) << c.mode << " " << c.motion << " x " << x;
      EXPECT_NEAR(v.y, input.y + (effect.y - input.y) * k, 1e-6f);
      EXPECT_NEAR(v.w, input.w + (effect.w - input.w) * k, 1e-6f);
    }
  }
}

TEST_F(WrapperMain, PreAndStateMainsClampToTheirTargetsRanges) {
  struct Case {
    char which;
    float x, y;
  };
  for (const Case c : {Case{'p', 65000.0f, -65000.0f}, Case{'s', 0.0f, 65000.0f}}) {
    auto program = Build(kWhereEffect, c.which);
    ASSERT_TRUE(program);
    const std::vector<Texel> got = program->Draw(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Texel& v = got[y * kWidth + x];
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        // The pass function sees 0..1 over the picture.
        EXPECT_NEAR(v.z, (x + 0.5f) / kWidth, 1e-6f);
        EXPECT_NEAR(v.w, (y + 0.5f) / kHeight, 1e-6f);
      }
    }
  }
}

}  // namespace
}  // namespace shadertest
