#include "media/Fixtures.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }

enum class Material { kSkin, kShirt, kTrousers, kHair };

// One rounded segment of the figure, in figure units (feet at y 0, head top
// near y 1, x to the right of the body centre, y up).
struct Capsule {
  Vec a, b;
  double radius;
  Material material;
};

double CapsuleDistance(Vec p, const Capsule& c, double* along) {
  const Vec ab = c.b - c.a;
  const double len2 = Dot(ab, ab);
  const double h = len2 > 0 ? std::clamp(Dot(p - c.a, ab) / len2, 0.0, 1.0) : 0.0;
  if (along) *along = h;
  return Length(p - (c.a + ab * h)) - c.radius;
}

Vec FromAngle(double angle, double length) {  // angle 0 points down, grows toward the outside
  return {std::sin(angle) * length, -std::cos(angle) * length};
}

struct Figure {
  Capsule parts[11];
  int count = 0;
  void Add(Vec a, Vec b, double r, Material m) { parts[count++] = {a, b, r, m}; }
};

Figure Pose(double t, const PerformerMotion& motion) {
  Figure f;
  const double step = motion.travelPeriod > 0 && motion.travel > 0
                          ? std::sin(2 * kPi * t / motion.travelPeriod * 4) * 0.03
                          : 0.0;
  // Legs: from the hips to the feet, swinging a little while travelling.
  f.Add({-0.05, 0.47}, {-0.09 + step, 0.03}, 0.045, Material::kTrousers);
  f.Add({0.05, 0.47}, {0.09 - step, 0.03}, 0.045, Material::kTrousers);
  // Torso and neck.
  f.Add({0.0, 0.50}, {0.0, 0.72}, 0.11, Material::kShirt);
  f.Add({0.0, 0.78}, {0.0, 0.84}, 0.032, Material::kSkin);
  // Head and a fringe of hair on top of it.
  f.Add({0.0, 0.905}, {0.0, 0.905}, 0.07, Material::kSkin);
  f.Add({-0.03, 0.955}, {0.03, 0.955}, 0.035, Material::kHair);
  // Arms: the upper arm rises and falls with the wave, the forearm bends more.
  const bool waving = motion.waveArms && motion.wavePeriod > 0;
  const double w = waving ? std::sin(2 * kPi * t / motion.wavePeriod) : 0.0;
  for (int side = -1; side <= 1; side += 2) {
    // Arms wave in turn; a still figure holds both down.
    const double lift = waving ? 0.5 + 0.5 * (side < 0 ? w : -w) : 0.0;
    const double upper = 0.35 + 1.9 * lift;
    const double fore = upper + 0.2 + 0.6 * lift;
    const Vec shoulder{side * 0.115, 0.745};
    Vec elbowOffset = FromAngle(upper, 0.16);
    Vec handOffset = FromAngle(fore, 0.15);
    elbowOffset.x *= side;
    handOffset.x *= side;
    const Vec elbow = shoulder + elbowOffset;
    const Vec hand = elbow + handOffset;
    f.Add(shoulder, elbow, 0.038, Material::kShirt);
    f.Add(elbow, hand, 0.032, Material::kSkin);
  }
  return f;
}

void StraightColour(Material m, Vec p, double depth, double* rgb) {
  double base[3] = {0.0, 0.0, 0.0};
  switch (m) {
    case Material::kSkin: base[0] = 0.86, base[1] = 0.64, base[2] = 0.50; break;
    case Material::kShirt: {
      // Stripes across the shirt so the subject carries texture.
      const bool stripe = std::fmod(std::fabs(p.y * 60.0 + p.x * 12.0), 2.0) < 1.0;
      base[0] = stripe ? 0.18 : 0.85;
      base[1] = stripe ? 0.40 : 0.78;
      base[2] = stripe ? 0.78 : 0.30;
      break;
    }
    case Material::kTrousers: base[0] = 0.16, base[1] = 0.17, base[2] = 0.28; break;
    case Material::kHair: base[0] = 0.22, base[1] = 0.12, base[2] = 0.06; break;
  }
  // Rounded shading: darker at the silhouette, lit from the upper left.
  const double shade = 0.55 + 0.45 * std::clamp(depth, 0.0, 1.0) + 0.10 * std::clamp(-p.x * 4.0, -1.0, 1.0);
  for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(base[c] * shade, 0.0, 1.0);
}

std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

}  // namespace

PerformerPlacement PlacePerformer(int width, int height, double t, const PerformerMotion& motion) {
  PerformerPlacement p;
  const double swing = motion.travelPeriod > 0 ? std::sin(2 * kPi * t / motion.travelPeriod) : 0.0;
  p.centreX = width * (0.5 + motion.travel * swing);
  p.feetY = height * (0.5 + motion.height * 0.5);
  p.headTopY = p.feetY - height * motion.height * 0.99;
  return p;
}

Image Performer(int width, int height, double t, const PerformerMotion& motion) {
  Image out(width, height);
  if (width <= 0 || height <= 0) return out;
  const Figure figure = Pose(t, motion);
  const PerformerPlacement place = PlacePerformer(width, height, t, motion);
  const double unit = height * motion.height;  // pixels per figure unit
  if (unit <= 0) return out;
  const double edge = 1.5 / unit;  // the soft edge, in figure units

  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Vec p{(x + 0.5 - place.centreX) / unit, (place.feetY - (y + 0.5)) / unit};
      double best = 1e9;
      int bestPart = -1;
      for (int i = 0; i < figure.count; ++i) {
        const double d = CapsuleDistance(p, figure.parts[i], nullptr);
        if (d < best) best = d, bestPart = i;
      }
      if (bestPart < 0 || best > edge) continue;
      // Alpha 1 inside, falling to 0 over the soft edge around the outline.
      const double alpha = std::clamp(0.5 - best / edge, 0.0, 1.0);
      if (alpha <= 0.0) continue;
      const Capsule& part = figure.parts[bestPart];
      double rgb[3];
      StraightColour(part.material, p, -best / part.radius, rgb);
      std::uint8_t* o = out.At(x, y);
      for (int c = 0; c < 3; ++c) o[c] = Byte(rgb[c] * alpha);
      o[3] = Byte(alpha);
    }
  }
  return out;
}

Image SolidColor(int width, int height, double r, double g, double b, double a) {
  Image out(width, height);
  const std::uint8_t px[4] = {Byte(r), Byte(g), Byte(b), Byte(a)};
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) std::copy_n(px, 4, &out.rgba[i]);
  return out;
}

Image HalfTransparentWhite(int width, int height) { return SolidColor(width, height, 0.5, 0.5, 0.5, 0.5); }

Image LumaRamp(int width, int height) {
  Image out(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = width > 1 ? Byte(static_cast<double>(x) / (width - 1)) : 0;
      std::uint8_t* o = out.At(x, y);
      o[0] = o[1] = o[2] = v;
      o[3] = 255;
    }
  }
  return out;
}

}  // namespace harness
