// Library functions evaluated on the GPU against numbers worked out on the
// CPU: guarded mathematics, hashes and noise, the final colour guard, input
// access and the full-resolution subject mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "GpuTest.h"

namespace shadertest {
namespace {

using MathLibrary = GpuTest;

// Built-in names on purpose: the assembly's rewrite must route them to the
// guarded versions, which is what an effect author gets.
const char kGuardedMathProbe[] = R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c )
{
	int op = int( c.x );
	if ( op == 0 ) return vec4( pow( a.x, a.y ) );
	if ( op == 1 ) return vec4( pow( a.xyz, b.xyz ), 0.0 );
	if ( op == 2 ) return vec4( pow( a.xy, b.xy ), pow( a, b ).zw );
	if ( op == 3 ) return vec4( sqrt( a.x ) );
	if ( op == 4 ) return vec4( sqrt( a.xy ), sqrt( a.xyz ).z, sqrt( a ).w );
	if ( op == 5 ) return vec4( log( a.x ), log2( a.x ), log( a.xyz ).y, log2( a.xyz ).z );
	if ( op == 6 ) return vec4( atan( a.x, a.y ), atan( a.z ), 0.0, 0.0 );
	if ( op == 7 ) return vec4( normalize( a.xy ), 0.0, 0.0 );
	if ( op == 8 ) return vec4( normalize( a.xyz ), 0.0 );
	if ( op == 9 ) return normalize( a );
	if ( op == 10 ) return vec4( smoothstep( a.x, a.y, a.z ) );
	if ( op == 11 ) return smoothstep( a.x, a.y, b );
	if ( op == 12 ) return vec4( smoothstep( a.x, a.y, b.xyz ), smoothstep( a.x, a.y, b.xy ).y );
	if ( op == 13 ) return vec4( smoothstep( a.xy, a.zw, b.xy ), smoothstep( a.xyz, a.yzw, b.xyz ).z, 0.0 );
	if ( op == 14 ) return smoothstep( vec4( a.x ), vec4( a.y ), b );
	return vec4( -12345.0 );
}
)glsl";

// All cases run in one draw. Each case becomes one row, whose op number travels in c.x and picks
// the overload, so the vector versions are exercised next to the scalar ones.
TEST_F(MathLibrary, GuardedBuiltInsGiveFiniteResultsAtTheEdgesOfTheirDomains) {
  struct Case {
    const char* what;
    int op;
    Texel a, b;
    Texel expected;
    float tolerance;  // relative for values above 1, absolute below
  };
  // The guards raise the argument to at least 1e-30, so zero and negative inputs give the
  // logarithm of that floor, about -69.08 for log and -99.66 for log2, in place of -infinity or
  // NaN.
  const float ln1e30 = std::log(1e-30f);
  const float lg1e30 = std::log2(1e-30f);
  // Expected values follow from the guards. pow(-2, 0.5) becomes the root of 1e-30, which is
  // 1e-15. Reversed smoothstep edges 1 and 0 at 0.25 give t = (0.25 - 1) / (0 - 1) = 0.75, and t *
  // t * (3 - 2t) = 0.84375. With equal edges the result is a step that is already 1 at the edge. A
  // zero vec3 normalizes to (0, 0, 1), while zero vec2 and vec4 stay zero.
  const Case cases[] = {
      {"pow of a negative base", 0, {-2.0f, 0.5f}, {}, {1e-15f, 1e-15f, 1e-15f, 1e-15f}, 1e-18f},
      {"pow of zero", 0, {0.0f, 2.0f}, {}, {}, 1e-30f},
      {"pow in its domain", 0, {4.0f, 0.5f}, {}, {2.0f, 2.0f, 2.0f, 2.0f}, 1e-6f},
      {"pow vec3", 1, {-1.0f, 4.0f, 9.0f}, {2.0f, 0.5f, 0.5f}, {0.0f, 2.0f, 3.0f, 0.0f}, 1e-6f},
      {"pow vec2 and vec4", 2, {-8.0f, 8.0f, -1.0f, 2.0f}, {1.0f, 1.0f / 3.0f, 3.0f, 2.0f},
       {1e-30f, 2.0f, 0.0f, 4.0f}, 1e-6f},
      {"sqrt of -4", 3, {-4.0f}, {}, {}, 0.0f},
      {"sqrt of 9", 3, {9.0f}, {}, {3.0f, 3.0f, 3.0f, 3.0f}, 1e-6f},
      {"sqrt vectors", 4, {-1.0f, 4.0f, -0.0001f, 2.25f}, {}, {0.0f, 2.0f, 0.0f, 1.5f}, 1e-6f},
      {"log and log2 of zero", 5, {0.0f, 0.0f, 0.0f}, {}, {ln1e30, lg1e30, ln1e30, lg1e30}, 1e-5f},
      {"log and log2 of negatives", 5, {-5.0f, -1.0f, -3.0f}, {}, {ln1e30, lg1e30, ln1e30, lg1e30}, 1e-5f},
      {"log and log2 in their domain", 5, {8.0f, 1.0f, 8.0f}, {}, {std::log(8.0f), 3.0f, 0.0f, 3.0f}, 1e-5f},
      // atan itself is only accurate to a few 1e-6 on some drivers.
      {"atan of (0, 0)", 6, {0.0f, 0.0f, 1.0f}, {}, {0.0f, 0.785398163f, 0.0f, 0.0f}, 1e-5f},
      {"atan of tiny y and x", 6, {1e-25f, -1e-25f, 0.0f}, {}, {}, 1e-6f},
      {"atan of (1, -1)", 6, {1.0f, -1.0f, -1.0f}, {}, {2.35619449f, -0.785398163f, 0.0f, 0.0f}, 1e-5f},
      {"normalize of the zero vec2", 7, {}, {}, {}, 0.0f},
      {"normalize of (3, 4)", 7, {3.0f, 4.0f}, {}, {0.6f, 0.8f, 0.0f, 0.0f}, 1e-6f},
      {"normalize of the zero vec3", 8, {}, {}, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f},
      {"normalize of a vec3 shorter than 1e-20", 8, {1e-25f, 0.0f, 0.0f}, {}, {0.0f, 0.0f, 1.0f, 0.0f}, 0.0f},
      {"normalize of (0, 0, -2)", 8, {0.0f, 0.0f, -2.0f}, {}, {0.0f, 0.0f, -1.0f, 0.0f}, 1e-6f},
      {"normalize of the zero vec4", 9, {}, {}, {}, 0.0f},
      {"normalize of a vec4", 9, {1.0f, 1.0f, 1.0f, 1.0f}, {}, {0.5f, 0.5f, 0.5f, 0.5f}, 1e-6f},
      {"smoothstep equal edges below", 10, {0.5f, 0.5f, 0.4f}, {}, {}, 0.0f},
      {"smoothstep equal edges at", 10, {0.5f, 0.5f, 0.5f}, {}, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f},
      {"smoothstep equal edges above", 10, {0.5f, 0.5f, 0.6f}, {}, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f},
      {"smoothstep reversed edges", 10, {1.0f, 0.0f, 0.25f}, {}, {0.84375f, 0.84375f, 0.84375f, 0.84375f}, 1e-6f},
      {"smoothstep reversed edges beyond", 10, {1.0f, 0.0f, 1.5f}, {}, {}, 1e-6f},
      {"smoothstep rising", 10, {0.0f, 1.0f, 0.25f}, {}, {0.15625f, 0.15625f, 0.15625f, 0.15625f}, 1e-6f},
      {"smoothstep float edges, vec4 x", 11, {0.0f, 1.0f}, {-1.0f, 0.25f, 0.5f, 2.0f}, {0.0f, 0.15625f, 0.5f, 1.0f}, 1e-6f},
      {"smoothstep float edges, vec3 and vec2 x", 12, {1.0f, 0.0f}, {0.25f, 0.75f, 2.0f}, {0.84375f, 0.15625f, 0.0f, 0.15625f}, 1e-6f},
      {"smoothstep vector edges", 13, {0.0f, 1.0f, 1.0f, 0.0f}, {0.25f, 0.25f, 0.25f}, {0.15625f, 0.84375f, 0.84375f, 0.0f}, 1e-6f},
      {"smoothstep vec4 equal edges", 14, {0.5f, 0.5f}, {0.0f, 0.49f, 0.5f, 7.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0f},
  };
  auto probe = Probe(kGuardedMathProbe);
  // The fixture's Probe only records a failed build, so the test has to stop here before the null
  // pointer is used.
  ASSERT_TRUE(probe);
  std::vector<Texel> a, b, c;
  for (const Case& k : cases) {
    a.push_back(k.a);
    b.push_back(k.b);
    c.push_back({static_cast<float>(k.op), 0.0f, 0.0f, 0.0f});
  }
  const std::vector<Texel> got = probe->Run(a, b, c);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    const float want[4] = {k.expected.x, k.expected.y, k.expected.z, k.expected.w};
    const float have[4] = {got[i].x, got[i].y, got[i].z, got[i].w};
    for (int j = 0; j < 4; ++j) {
      // For a log2 result near -99.66 with tolerance 1e-5 this allows about 1e-3, while an
      // expected 0 keeps the plain 1e-5. A tolerance of 0 demands the exact value.
      const float allowed = k.tolerance * std::max(1.0f, std::fabs(want[j]));
      EXPECT_NEAR(have[j], want[j], allowed) << k.what << " component " << j << " " << Str(got[i]);
    }
  }
}

// The hashes as the library writes them, in float, as the GPU computes them.
float Fract(float v) { return v - std::floor(v); }

// Fract subtracts the floor, as GLSL does, so negative inputs also land at or above 0: -0.25 gives
// 0.75. For p = 10 the steps are 0.031, then 0.031 * 33.361 = 1.0342, then 1.0342 * 2.0684 =
// 2.1391, and the result is about 0.139.
float Hash11(float p) {
  p = Fract(p * 0.1031f);
  p *= p + 33.33f;
  p *= p + p;
  return Fract(p);
}

struct V3 {
  float x, y, z;
};

float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The third component repeats the first, since there are only two inputs. The dot product yields
// one number that is added to all three components, which makes each of them depend on both px and
// py.
float Hash21(float px, float py) {
  V3 q = {Fract(px * 0.1031f), Fract(py * 0.1031f), Fract(px * 0.1031f)};
  const float d = Dot(q, {q.y + 33.33f, q.z + 33.33f, q.x + 33.33f});
  q = {q.x + d, q.y + d, q.z + d};
  return Fract((q.x + q.y) * q.z);
}

// Uses a slightly different factor per component, unlike Hash21, so the two components taken from
// px differ and the two outputs do not coincide.
void Hash22(float px, float py, float out[2]) {
  V3 q = {Fract(px * 0.1031f), Fract(py * 0.1030f), Fract(px * 0.0973f)};
  const float d = Dot(q, {q.y + 33.33f, q.z + 33.33f, q.x + 33.33f});
  q = {q.x + d, q.y + d, q.z + d};
  out[0] = Fract((q.x + q.y) * q.z);
  out[1] = Fract((q.x + q.z) * q.y);
}

void Hash32(float px, float py, float out[3]) {
  V3 q = {Fract(px * 0.1031f), Fract(py * 0.1030f), Fract(px * 0.0973f)};
  // The swizzle differs from the one in Hash22. Copying that order here would give another d and
  // with it three different results.
  const float d = Dot(q, {q.y + 33.33f, q.x + 33.33f, q.z + 33.33f});  // yxz
  q = {q.x + d, q.y + d, q.z + d};
  out[0] = Fract((q.x + q.y) * q.z);
  out[1] = Fract((q.x + q.z) * q.y);
  out[2] = Fract((q.y + q.z) * q.x);
}

// Distance on the unit circle: fract results near 0 and near 1 are neighbours.
float FractDistance(float a, float b) {
  // Both values must lie in [0, 1). For 0.999 and 0.001 the plain difference is 0.998, but the
  // distance is 0.002: a rounding difference that tips a value over a whole number must not count
  // as a large error.
  const float d = std::fabs(a - b);
  return std::min(d, 1.0f - d);
}

std::vector<Texel> HashInputs() {
  std::vector<Texel> inputs;
  // Gives 1024 points, with x from -200 to a little over 203. Both coordinates are whole only
  // where i is divisible by 3 and j by 4.
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      // Integer cells (how noise uses them), fractions, negatives, hundreds.
      const float x = static_cast<float>(i * 13 - 200) + (i % 3) * 0.37f;
      const float y = static_cast<float>(j * 11 - 150) + (j % 4) * 0.21f;
      inputs.push_back({x, y, 0.0f, 0.0f});
    }
  }
  return inputs;
}

TEST_F(MathLibrary, HashesMatchTheirFormulasWorkedInFloat) {
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c )
{
	if ( c.x > 0.5 ) return vec4( hash32( a.xy ), 0.0 );
	return vec4( hash11( a.x ), hash21( a.xy ), hash22( a.xy ) );
}
)glsl");
  ASSERT_TRUE(probe);
  const std::vector<Texel> inputs = HashInputs();
  // Seven hash outputs do not fit into one RGBA pixel, so the probe runs twice. The first run
  // leaves c out, which reads as zero and selects the first group; the second sets c.x to 1 and
  // selects hash32.
  const std::vector<Texel> first = probe->Run(inputs);
  const std::vector<Texel> second = probe->Run(inputs, {}, std::vector<Texel>(inputs.size(), {1.0f}));
  // The last fract acts on values up to a few thousand (hash11) or about
  // twenty thousand (the others), where one float step is up to 2^-9, and the
  // GPU may fuse a multiply and add or order a dot product differently:
  // allow five such steps (llvmpipe stays within three).
  const float tolerance = 0.01f;
  float worst = 0.0f;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const float x = inputs[i].x, y = inputs[i].y;
    float h22[2], h32[3];
    Hash22(x, y, h22);
    Hash32(x, y, h32);
    const float pairs[][2] = {{first[i].x, Hash11(x)},  {first[i].y, Hash21(x, y)}, {first[i].z, h22[0]},
                              {first[i].w, h22[1]},     {second[i].x, h32[0]},      {second[i].y, h32[1]},
                              {second[i].z, h32[2]}};
    for (const auto& pair : pairs) {
      // These range checks also catch NaN, which fails any comparison. The maximum below would
      // not, because std::max(worst, NaN) keeps worst.
      EXPECT_GE(pair[0], 0.0f);
      EXPECT_LT(pair[0], 1.0f);
      worst = std::max(worst, FractDistance(pair[0], pair[1]));
    }
  }
  EXPECT_LT(worst, tolerance);
}

TEST_F(MathLibrary, NoiseStaysInItsRangeAndVaries) {
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c )
{
	return vec4( vnoise( a.xy ), fbm2( a.xy ), snoise( a.xyz ), fbm3( a.xyz ) );
}
)glsl");
  ASSERT_TRUE(probe);
  std::vector<Texel> inputs;
  // The scales reach from steps of a hundredth around the origin to coordinates of 48000, where
  // float has few fractional bits left. The small offsets by j and i keep the samples from all
  // falling on lattice points, where the noise would show only its corner values.
  const float scales[] = {0.01f, 1.0f, 7.3f, 150.0f, 4000.0f};
  for (float scale : scales) {
    for (int i = 0; i < 24; ++i) {
      for (int j = 0; j < 24; ++j) {
        const float x = (i - 12) * scale + 0.173f * j;
        const float y = (j - 12) * scale - 0.091f * i;
        inputs.push_back({x, y, 0.37f * (i - j) * scale, 0.0f});
      }
    }
  }
  const std::vector<Texel> got = probe->Run(inputs);
  float lo[4] = {1e9f, 1e9f, 1e9f, 1e9f}, hi[4] = {-1e9f, -1e9f, -1e9f, -1e9f};
  for (const Texel& v : got) {
    // Has to come before the minimum and maximum, which silently skip a NaN and would leave the
    // ranges looking fine.
    ASSERT_TRUE(Finite(v)) << Str(v);
    const float c[4] = {v.x, v.y, v.z, v.w};
    for (int k = 0; k < 4; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
  }
  EXPECT_GE(lo[0], 0.0f);
  EXPECT_LE(hi[0], 1.0f);
  EXPECT_GE(lo[1], 0.0f);
  EXPECT_LE(hi[1], 1.0f);
  // The signed noise may overshoot -1 and 1 slightly, and fbm3 gets the same small margin around 0
  // to 1. The value noise and fbm2 above get none.
  EXPECT_GE(lo[2], -1.05f);
  EXPECT_LE(hi[2], 1.05f);
  EXPECT_GE(lo[3], -0.05f);
  EXPECT_LE(hi[3], 1.05f);
  // A broken hash or octave loop collapses the spread.
  EXPECT_LT(lo[0], 0.05f);
  EXPECT_GT(hi[0], 0.95f);
  EXPECT_GT(hi[1] - lo[1], 0.5f);
  EXPECT_GT(hi[2] - lo[2], 1.2f);
  EXPECT_GT(hi[3] - lo[3], 0.5f);
}

TEST_F(MathLibrary, ValueNoiseAtACellCornerIsTheCornersHash) {
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return vec4( vnoise( a.xy ), hash21( a.xy ), 0.0, 0.0 ); }
)glsl");
  ASSERT_TRUE(probe);
  std::vector<Texel> corners;
  // Whole coordinates from (-85, 16) to (68, -11), on both sides of zero. There the position
  // within the cell is 0, so the interpolation gives one corner the full weight and the other
  // corners must drop out entirely.
  for (int i = -5; i < 5; ++i) corners.push_back({i * 17.0f, i * -3.0f + 1.0f});
  for (const Texel& v : probe->Run(corners)) EXPECT_FLOAT_EQ(v.x, v.y);
}

// safePM must return a premultiplied pixel whatever it is given: alpha in 0 to 1, colours between
// 0 and alpha, and transparent black as soon as one component is not finite.
TEST_F(MathLibrary, SafePmTurnsAnythingIntoAValidPixel) {
  // b marks components to poison: 1 NaN from a uniform, 2 +inf, 3 -inf,
  // 4 NaN computed on the GPU (inf - inf).
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c )
{
	vec4 v = a;
	for ( int i = 0; i < 4; i++ )
	{
		if ( b[ i ] == 1.0 ) v[ i ] = probeNaN;
		if ( b[ i ] == 2.0 ) v[ i ] = probeInf;
		if ( b[ i ] == 3.0 ) v[ i ] = -probeInf;
		if ( b[ i ] == 4.0 ) v[ i ] = probeInf - probeInf * a.w;
	}
	return safePM( v );
}
)glsl");
  ASSERT_TRUE(probe);
  struct Case {
    Texel in, poison, expected;
  };
  // In the first row red 0.8 is cut to the alpha of 0.5. In the third, alpha 1.5 becomes 1 first
  // and green 2.0 is then cut to that 1. A negative alpha takes the colours down to 0 with it. The
  // rows marked 4 need a positive a.w, since the probe multiplies infinity by it to keep the
  // subtraction from being folded away.
  const Case cases[] = {
      {{0.8f, 0.2f, 0.1f, 0.5f}, {}, {0.5f, 0.2f, 0.1f, 0.5f}},
      {{0.3f, 0.2f, 0.1f, 0.5f}, {}, {0.3f, 0.2f, 0.1f, 0.5f}},
      {{-0.3f, 2.0f, 0.5f, 1.5f}, {}, {0.0f, 1.0f, 0.5f, 1.0f}},
      {{0.4f, 0.4f, 0.4f, -0.2f}, {}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {{0.4f, 0.4f, 0.4f, 0.8f}, {1, 0, 0, 0}, {}},
      {{0.4f, 0.4f, 0.4f, 0.8f}, {0, 0, 0, 1}, {}},
      {{0.4f, 0.4f, 0.4f, 0.8f}, {0, 2, 0, 0}, {}},
      {{0.4f, 0.4f, 0.4f, 0.8f}, {0, 0, 3, 0}, {}},
      {{0.4f, 0.4f, 0.4f, 1.0f}, {0, 4, 0, 0}, {}},
      {{0.4f, 0.4f, 0.4f, 1.0f}, {4, 4, 4, 4}, {}},
  };
  std::vector<Texel> in, poison;
  for (const Case& c : cases) {
    in.push_back(c.in);
    poison.push_back(c.poison);
  }
  const std::vector<Texel> got = probe->Run(in, poison);
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The tolerance of 0 leaves no room for a colour even slightly above alpha.
    EXPECT_TRUE(ValidPremultiplied(got[i], 0.0f)) << i << " " << Str(got[i]);
    EXPECT_FLOAT_EQ(got[i].x, cases[i].expected.x) << i;
    EXPECT_FLOAT_EQ(got[i].y, cases[i].expected.y) << i;
    EXPECT_FLOAT_EQ(got[i].z, cases[i].expected.z) << i;
    EXPECT_FLOAT_EQ(got[i].w, cases[i].expected.w) << i;
  }
}

using InputLibrary = GpuTest;

TEST_F(InputLibrary, SrcPmClampsThePositionIntoThePictureBeforeScalingByMaxUv) {
  // An 8 x 8 texture whose picture fills 3.6 x 3.6 texels; each texel holds
  // its own column and row, texel (0, 0) is transparent.
  std::vector<Texel> texels;
  // The texel's value names its own position, so a wrong read shows directly which column and row
  // was hit.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      texels.push_back(x == 0 && y == 0 ? Texel{} : Texel{float(x), float(y), 0.5f, 1.0f});
    }
  }
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return a.z > 0.5 ? vec4( srcRGB( a.xy ), 1.0 ) : srcPM( a.xy ); }
)glsl");
  ASSERT_TRUE(probe);
  // Nearest sampling returns one texel unmixed, which is why the columns and rows below can be
  // compared exactly.
  probe->SetTexture("inputTexture", 8, 8, texels, false);
  // 0.45 * 8 = 3.6, so the picture ends inside column and row 3, and texels 4 to 7 lie outside it.
  probe->SetVec2("maxUV", 0.45f, 0.45f);
  struct Case {
    Texel p;
    float column, row;
  };
  // The position has to be clamped to 0 to 1 before it is scaled. Clamping the scaled coordinate
  // instead would let 1.3 * 0.45 = 0.585 through, which is column 4. Clamped first, it is 1 * 3.6,
  // column 3, and the row is 0.3 * 3.6 = 1.08, row 1.
  const Case cases[] = {
      {{0.5f, 0.5f}, 1, 1},      // inside: 0.5 * 0.45 * 8 = 1.8
      {{-0.2f, 1.3f}, 0, 3},     // clamps to (0, 1): row 3.6, never row 4 or 5
      {{1.3f, 0.3f}, 3, 1},      // unclamped it would read column 4
      {{2.0f, -1.0f}, 3, 0},
      {{40.0f, 40.0f}, 3, 3},    // unclamped it would read the far corner
  };
  std::vector<Texel> positions;
  for (const Case& c : cases) positions.push_back(c.p);
  // A z of 1 selects the srcRGB branch of the probe. These two rows follow the five cases and are
  // read back as got[5] and got[6].
  positions.push_back({0.1f, 0.1f, 1.0f});  // srcRGB of the transparent texel
  positions.push_back({0.5f, 0.5f, 1.0f});
  const std::vector<Texel> got = probe->Run(positions);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i].x, cases[i].column) << i;
    EXPECT_EQ(got[i].y, cases[i].row) << i;
  }
  // At alpha 0 there is no straight colour to recover, and srcRGB must give black there, not the
  // NaN of 0 / 0.
  EXPECT_TRUE(Finite(got[5]));
  EXPECT_EQ(got[5].x + got[5].y + got[5].z, 0.0f) << Str(got[5]);
  // Position (0.5, 0.5) reads texel (1, 1), whose alpha is 1, so its straight colour equals the
  // stored one.
  EXPECT_EQ(got[6].x, 1.0f);
  EXPECT_EQ(got[6].z, 0.5f);
}

TEST_F(InputLibrary, MaskAtFollowsScopeAndMaskSource) {
  // Premultiplied input: grey of luma 0.10 at alpha 0.5, transparent, white
  // at 0.8, a dark red at 0.6.
  const std::vector<Texel> texels = {
      {0.05f, 0.05f, 0.05f, 0.5f}, {}, {0.8f, 0.8f, 0.8f, 0.8f}, {0.3f, 0.0f, 0.0f, 0.6f}};
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return vec4( maskAt( a.xy ) ); }
)glsl");
  ASSERT_TRUE(probe);
  probe->SetTexture("inputTexture", 4, 1, texels, false);
  // Texel centres of the four columns: 0.125 * 4 = 0.5 and so on. maxUV is still the 1 that Build
  // set, so the positions need no scaling.
  const std::vector<Texel> positions = {{0.125f, 0.5f}, {0.375f, 0.5f}, {0.625f, 0.5f}, {0.875f, 0.5f}};
  struct Case {
    const char* what;
    float scope, source;
    float expected[4];
  };
  // Dark red straight (0.5, 0, 0) has luma 0.1495: smoothstep(0.08, 0.16) of it.
  const float red = [] {
    // t = (0.1495 - 0.08) / 0.08 = 0.86875, which gives about 0.953.
    const float t = (0.5f * 0.299f - 0.08f) / 0.08f;
    return t * t * (3.0f - 2.0f * t);
  }();
  // The luma key works on straight colour. The grey is 0.05 / 0.5 = 0.1, so with edges 0.12 - 0.04
  // and 0.12 + 0.04 t is 0.25 and the mask 0.15625. Using the premultiplied 0.05 would give 0.
  // Keyed by alpha, the mask is the alpha itself.
  const Case cases[] = {
      {"Full Frame ignores the source", 0.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"Full Frame keyed by alpha", 0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"Person keyed by alpha", 1.0f, 0.0f, {0.5f, 0.0f, 0.8f, 0.6f}},
      {"Person keyed by luma", 1.0f, 1.0f, {0.15625f, 0.0f, 1.0f, red}},
  };
  for (const Case& c : cases) {
    // Uniforms keep their values between runs, so each case sets both switches anew instead of
    // inheriting those of the case before.
    probe->SetFloat("Scope", c.scope);
    probe->SetFloat("Mask_Source", c.source);
    probe->SetFloat("Luma_Key", 0.12f);
    const std::vector<Texel> got = probe->Run(positions);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i].x, c.expected[i], 1e-4f) << c.what << " pixel " << i;
  }
}

}  // namespace
}  // namespace shadertest
