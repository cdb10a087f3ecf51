// Relief lighting on the GPU over a synthetic subject: the volume light keeps
// a flat picture exactly, and studio 3D always returns a valid premultiplied
// pixel, tube band, half-transparent edges and drop shadow included.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GpuTest.h"

namespace shadertest {
namespace {

constexpr int kFieldSize = 64;

float Smooth(float a, float b, float x) {
  float t = (x - a) / (b - a);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return t * t * (3.0f - 2.0f * t);
}

// A disc of radius 0.25 at the centre, as the mask field would hold it:
// r the crisp mask, g a small blur, b a wide blur that stays 1 up to 0.22,
// a a luma ripple inside.
std::vector<Texel> DiscField() {
  std::vector<Texel> texels;
  for (int y = 0; y < kFieldSize; ++y) {
    for (int x = 0; x < kFieldSize; ++x) {
      const float u = (x + 0.5f) / kFieldSize, v = (y + 0.5f) / kFieldSize;
      const float d = std::hypot(u - 0.5f, v - 0.5f);
      texels.push_back({d < 0.25f ? 1.0f : 0.0f, Smooth(0.26f, 0.24f, d), Smooth(0.27f, 0.22f, d),
                        0.5f + 0.3f * std::sin(u * 40.0f) * std::cos(v * 30.0f)});
    }
  }
  return texels;
}

// Colourful premultiplied input with alpha falling off to the right.
std::vector<Texel> ColourfulInput() {
  std::vector<Texel> texels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const float a = 1.0f - x / 16.0f;
      texels.push_back({a * (x % 2), a * (y % 3 == 0), a * 0.5f, a});
    }
  }
  return texels;
}

class Studio3D : public GpuTest {
 protected:
  std::unique_ptr<GpuProgram> LitProbe(const char* code) {
    auto probe = Probe(code);
    if (!probe) return probe;
    probe->SetTexture("maskField", kFieldSize, kFieldSize, DiscField(), true);
    probe->SetVec2("fieldTexel", 1.0f / kFieldSize, 1.0f / kFieldSize);
    probe->SetTexture("inputTexture", 16, 16, ColourfulInput(), true);
    probe->SetVec2("resolution", 160.0f, 90.0f);
    probe->SetFloat("time", 3.7f);
    return probe;
  }
};

TEST_F(Studio3D, VolumeLightKeepsAFlatPictureExactly) {
  auto probe = Probe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return vec4( vol3D( a.rgb, b.xy, b.z ), 1.0 ); }
)glsl");
  ASSERT_TRUE(probe);
  probe->SetVec2("fieldTexel", 1.0f / 8.0f, 1.0f / 8.0f);
  const std::vector<Texel> colours = {{0.2f, 0.5f, 0.9f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.7f, 0.1f, 0.3f}};
  std::vector<Texel> a, b;
  for (const Texel& colour : colours) {
    for (float amount : {0.3f, 1.0f}) {
      for (float u : {0.1f, 0.5f, 0.93f}) {
        a.push_back(colour);
        b.push_back({u, 1.0f - u, amount});
      }
    }
  }
  // The whole frame keyed (every channel flat, the wide blur 1), then no
  // subject at all.
  for (const Texel flat : {Texel{1.0f, 1.0f, 1.0f, 0.4f}, Texel{0.0f, 0.0f, 0.0f, 0.4f}}) {
    probe->SetTexture("maskField", 8, 8, std::vector<Texel>(64, flat), true);
    const std::vector<Texel> got = probe->Run(a, b);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, a[i].x, 1e-6f) << i << " " << Str(got[i]);
      EXPECT_NEAR(got[i].y, a[i].y, 1e-6f) << i;
      EXPECT_NEAR(got[i].z, a[i].z, 1e-6f) << i;
    }
  }
}

TEST_F(Studio3D, VolumeLightShapesTheSubjectAndStaysOffAtItsThreshold) {
  auto probe = LitProbe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return vec4( vol3D( a.rgb, b.xy, b.z ), 1.0 ); }
)glsl");
  ASSERT_TRUE(probe);
  std::vector<Texel> a, b;
  for (int i = 0; i < 32; ++i) {
    a.push_back({0.5f, 0.4f, 0.3f});
    b.push_back({0.2f + i * 0.02f, 0.5f, 1.0f});  // across the disc's rim
  }
  for (int i = 0; i < 32; ++i) {
    a.push_back({0.5f, 0.4f, 0.3f});
    b.push_back({0.2f + i * 0.02f, 0.5f, 0.001f});
  }
  const std::vector<Texel> got = probe->Run(a, b);
  float change = 0.0f;
  for (int i = 0; i < 32; ++i) change = std::max(change, std::fabs(got[i].x - 0.5f));
  EXPECT_GT(change, 0.05f);  // the rounded rim is lit
  for (int i = 32; i < 64; ++i) {
    EXPECT_EQ(got[i].x, 0.5f);
    EXPECT_EQ(got[i].y, 0.4f);
    EXPECT_EQ(got[i].z, 0.3f);
  }
}

// Premultiplied colours that stress the lighting: saturated primaries (the
// saturation push leaves 0..1), white (the tube highlight exceeds 1),
// half-transparent and faint edges, transparency, and (the last two) invalid
// input that only the studio 3D step must survive.
std::vector<Texel> StressColours() {
  return {{0.0f, 0.0f, 0.0f, 0.0f},  {1.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 1.0f, 1.0f},
          {0.0f, 1.0f, 0.0f, 1.0f},  {1.0f, 1.0f, 1.0f, 1.0f},  {0.5f, 0.0f, 0.0f, 0.5f},
          {0.5f, 0.5f, 0.5f, 0.5f},  {0.05f, 0.1f, 0.0f, 0.1f}, {0.2f, 0.0f, 0.2f, 0.2f},
          {0.9f, 0.8f, 0.1f, 0.9f},  {0.7f, 0.2f, 0.0f, 0.3f},  {1.5f, 0.2f, -0.1f, 0.4f},
          {0.3f, 0.3f, 0.3f, 1.4f}};
}

TEST_F(Studio3D, AlwaysReturnsAValidPremultipliedPixel) {
  auto probe = LitProbe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c )
{
	if ( c.w > 0.5 ) return vol3DPM( a, b.xy, c.x );
	return make3DPM( a, b.xy, c.x, c.y, c.z );
}
)glsl");
  ASSERT_TRUE(probe);
  // A body moving fast to the right and down swings the key light.
  std::vector<Texel> physics(16, Texel{0.8f, -0.5f, 0.0f, 0.0f});
  probe->SetTexture("physField", 4, 4, physics, true);
  // Studio 3D at 1, at 0.5 and beyond its range; the volume light at 1.
  const Texel settings[] = {{0.9f, 0.6f, 0.7f, 0.0f}, {0.45f, 0.3f, 0.35f, 0.0f},
                           {2.0f, 1.5f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
  std::vector<Texel> a, b, c;
  for (const Texel& s : settings) {
    std::vector<Texel> colours = StressColours();
    if (s.w > 0.5f) colours.resize(colours.size() - 2);
    for (const Texel& colour : colours) {
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          a.push_back(colour);
          // Dense around the disc's rim, where the tube and shadow live.
          b.push_back({0.2f + x * 0.055f, 0.2f + y * 0.055f});
          c.push_back(s);
        }
      }
    }
  }
  const std::vector<Texel> got = probe->Run(a, b, c);
  int tubeSeen = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(ValidPremultiplied(got[i])) << "fx " << Str(a[i]) << " at " << Str(b[i]) << " settings "
                                            << Str(c[i]) << " gives " << Str(got[i]);
    if (a[i].w == 0.0f && c[i].w == 0.0f && got[i].x > 0.05f) ++tubeSeen;
  }
  EXPECT_GT(tubeSeen, 0);  // the table reaches the tube band
}

TEST_F(Studio3D, AnEffectColourThatIsNotFiniteGivesTransparentBlack) {
  auto probe = LitProbe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return make3DPM( vec4( a.rgb, probeNaN ), b.xy, 0.9, 0.6, 0.7 ); }
)glsl");
  ASSERT_TRUE(probe);
  // Inside the disc, where a finite colour would be lit and cast a shadow.
  for (const Texel& v : probe->Run({{0.5f, 0.5f, 0.5f}}, {{0.5f, 0.5f}})) {
    EXPECT_EQ(v.x, 0.0f) << Str(v);
    EXPECT_EQ(v.y, 0.0f) << Str(v);
    EXPECT_EQ(v.z, 0.0f) << Str(v);
    EXPECT_EQ(v.w, 0.0f) << Str(v);
  }
}

TEST_F(Studio3D, TransparentPixelsUnderTheSubjectShowOnlyTheDropShadow) {
  auto probe = LitProbe(R"glsl(
vec4 probe( vec4 a, vec4 b, vec4 c ) { return make3DPM( vec4( 0.0 ), a.xy, 0.9, 0.6, a.z ); }
)glsl");
  ASSERT_TRUE(probe);
  // Deep inside the disc both shadow samples read the flat wide blur: 0.55 +
  // 0.35 = 0.9, times the strength, capped at 0.9.
  struct Case {
    Texel at;
    float alpha;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, 0.7f}, 0.63f},
      {{0.45f, 0.55f, 2.0f}, 0.9f},
      {{0.5f, 0.5f, 0.0f}, 0.0f},
      {{0.9f, 0.9f, 0.7f}, 0.0f},  // far outside: nothing at all
  };
  std::vector<Texel> at;
  for (const Case& k : cases) at.push_back(k.at);
  // Just outside the rim the shadow falls right of and below the subject,
  // never left of and above it.
  at.push_back({0.7f, 0.3f, 0.7f});
  at.push_back({0.3f, 0.7f, 0.7f});
  const std::vector<Texel> got = probe->Run(at);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, 0.0f) << i;
    EXPECT_EQ(got[i].y, 0.0f) << i;
    EXPECT_EQ(got[i].z, 0.0f) << i;
    if (i < std::size(cases)) {
      EXPECT_NEAR(got[i].w, cases[i].alpha, 1e-4f) << i;
    }
  }
  EXPECT_GT(got[4].w, 0.2f);
  EXPECT_LE(got[4].w, 0.9f);
  EXPECT_EQ(got[5].w, 0.0f);
}

}  // namespace
}  // namespace shadertest
