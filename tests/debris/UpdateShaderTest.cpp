// The debris update program, run pass by pass on small float textures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GlslTexts.h"
#include "debris/DebrisResources.h"
#include "debris/UpdateRig.h"
#include "support/Glslang.h"

namespace debris_test {
namespace {

const DebrisMaterial& kSandDust = kDebrisMaterials[8];
const DebrisMaterial& kWater = kDebrisMaterials[3];

class DebrisUpdate : public testkit::RigTest<UpdateRig> {
 protected:
  // A body moving to the right at 0.8 frame widths per second, as the
  // physics field reports it (rg x 1.6 is the body velocity).
  void MovingDisc() {
    rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
    rig->SetPhysics(Constant({0.5f, 0, 0, 1}));
  }

  // Runs frames and gathers every piece in the frame it was born.
  std::vector<Piece> Births(int frames) {
    std::vector<Piece> born;
    for (int f = 0; f < frames; ++f) {
      rig->Step();
      for (const Piece& p : rig->Read())
        if (p.spawned() > 0.5f) born.push_back(p);
    }
    return born;
  }
};

TEST(DebrisShaders, ValidateAsCoreFragmentShaders) {
  std::string log;
  // As the programs compile them, with the piece constants and the hash in
  // front.
  const DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
  EXPECT_TRUE(testkit::GlslangAccepts(texts.update, &log)) << "update\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(glsl::debris_atlas, &log)) << "atlas\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(texts.draw, &log)) << "draw\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(texts.reach, &log)) << "reach\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(texts.bin, &log)) << "bin\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(glsl::debris_plain, &log)) << "plain\n" << log;
}

TEST_F(DebrisUpdate, ProgramDeclaresEveryUniformTheStageSends) {
  for (const char* name : {"fxTex", "s0Tex", "s1Tex", "s2Tex", "physTex", "fieldTex",
                           "motionTex", "s3Tex", "useMotion", "dt", "amount", "inertia",
                           "seed", "aspect"})
    EXPECT_NE(glGetUniformLocation(rig->Program(), name), -1) << name;
  ForEachUpdateMaterialUniform(kSandDust, 1.0f, 1.0f, [&](const char* name, float) {
    EXPECT_NE(glGetUniformLocation(rig->Program(), name), -1) << name;
  });
}

TEST_F(DebrisUpdate, StillBodyGivesNoBirths) {
  rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
  rig->in.amount = 1.0f;
  EXPECT_TRUE(Births(30).empty());
  for (const Piece& p : rig->Read()) EXPECT_EQ(p.life(), 0.0f);
}

TEST_F(DebrisUpdate, MovingEdgeGivesConsistentNewbornPieces) {
  MovingDisc();
  rig->in.amount = 1.0f;
  std::vector<Piece> born = Births(6);
  ASSERT_GT(born.size(), 20u);
  const DebrisMaterial& m = kSandDust;
  for (const Piece& p : born) {
    // All four passes agree on the same birth.
    EXPECT_EQ(p.life(), 1.0f);
    EXPECT_EQ(p.z(), 0.0f);
    EXPECT_EQ(p.angle(), 0.0f);
    EXPECT_EQ(p.tilt(), 0.0f);
    // Born on the edge band: |wide - 0.5| x 2 <= 0.65.
    float d = std::hypot(p.posX() - 0.5f, p.posY() - 0.5f);
    EXPECT_LE(std::fabs(0.25f - d) * 4.0f, 0.65f + 0.05f) << d;
    EXPECT_GE(p.lifeS(), 0.6f);
    EXPECT_LE(p.lifeS(), 1.4f);
    EXPECT_GE(p.sd(), 0.0f);
    EXPECT_LT(p.sd(), 97.0f);
    EXPECT_GE(p.size(), 0.4f * m.mSizeMin * 0.999f);
    EXPECT_LE(p.size(), 2.0f * m.mSizeMax * 1.001f);
    EXPECT_GE(p.grav(), m.mG * 0.8f * 0.999f);
    EXPECT_LE(p.grav(), m.mG * 1.2f * 1.001f);
    EXPECT_LE(std::fabs(p.vz()), (m.mPop * 1.8f + 0.15f) * 1.4f + 1e-4f);
  }
  // The body moves right: the pieces inherit it on average.
  double meanVx = 0;
  for (const Piece& p : born) meanVx += p.velX();
  EXPECT_GT(meanVx / born.size(), 0.3);
  // The next frame clears the birth flag.
  rig->in.amount = 0.0f;
  rig->Step();
  for (const Piece& p : rig->Read()) EXPECT_EQ(p.spawned(), 0.0f);
}

TEST_F(DebrisUpdate, NoBirthWhereThePictureIsThin) {
  MovingDisc();
  rig->in.amount = 1.0f;
  // Opaque on the left half, alpha 0.5 on the right half.
  rig->SetPicture([](float u, float) { return u < 0.5f ? Texel{1, 1, 1, 1} : Texel{.5f, .5f, .5f, .5f}; });
  std::vector<Piece> born = Births(10);
  ASSERT_FALSE(born.empty());
  for (const Piece& p : born) EXPECT_LT(p.posX(), 0.5f + 1.0f / 64.0f);
}

TEST_F(DebrisUpdate, MotionGatesBirthsOnlyWhenInUse) {
  MovingDisc();
  rig->in.amount = 1.0f;
  rig->SetMotion(Constant({0.2f, 0, 0, 1}));
  rig->in.useMotion = true;
  EXPECT_TRUE(Births(10).empty()) << "motion below 0.3 never gives birth";
  rig->SetMotion(Constant({0.5f, 0, 0, 1}));
  EXPECT_FALSE(Births(3).empty());
  rig->KillAll();
  rig->SetMotion(Constant({0.0f, 0, 0, 1}));
  rig->in.useMotion = false;  // the motion texture is then the field itself
  EXPECT_FALSE(Births(3).empty());
}

TEST_F(DebrisUpdate, BirthProbabilityFollowsAmountAndIsCapped) {
  // Everywhere is a moving edge, so the first candidate always passes and
  // only the probability test decides.
  rig->SetField(Constant({1, 0.5f, 0.5f, 1}));
  rig->SetPhysics(Constant({0.5f, 0, 0, 1}));
  struct Case {
    float amount;
    const DebrisMaterial* m;
    double p;
  } cases[] = {{0.35f, &kDebrisMaterials[0], 0.21},
               {0.35f, &kSandDust, 0.63},
               {100.0f, &kSandDust, 0.95}};
  for (const Case& c : cases) {
    rig->in.amount = c.amount;
    rig->in.material = *c.m;
    int born = 0, tries = 0;
    for (int f = 0; f < 25; ++f) {
      rig->KillAll();
      rig->Step();
      for (const Piece& p : rig->Read()) born += p.spawned() > 0.5f ? 1 : 0;
      tries += kPieces;
    }
    EXPECT_NEAR(static_cast<double>(born) / tries, c.p, 0.045) << "amount " << c.amount;
  }
}

TEST_F(DebrisUpdate, RestingEdgesDripOnlyWhereTheyFaceDown) {
  rig->SetField(DiscField(0.5f, 0.5f, 0.25f));  // body at rest
  rig->in.material = kWater;
  rig->in.amount = 1.0f;
  std::vector<Piece> born = Births(60);
  ASSERT_FALSE(born.empty());
  for (const Piece& p : born) {
    float dx = p.posX() - 0.5f, dy = p.posY() - 0.5f;
    EXPECT_LT(dy / std::hypot(dx, dy), -0.5f) << "outward normal must point down";
    EXPECT_EQ(p.velX(), 0.0f);
    EXPECT_FLOAT_EQ(p.velY(), -0.05f);
    EXPECT_EQ(p.vz(), 0.0f);
  }
}

TEST_F(DebrisUpdate, OneStepOfFlightMatchesTheDragSolution) {
  DebrisMaterial m = kDebrisMaterials[0];
  m.mTurb = 0.0f;
  m.mLife = 2.0f;
  rig->in.material = m;
  rig->in.amount = 0.0f;
  rig->in.dt = 1.0f / 30.0f;
  State s{};
  Piece p = LivePiece(0.4f, 0.6f, m);
  p.s0.z = 0.3f;
  p.s0.w = 0.2f;
  p.s1 = {0.8f, 2.0f, 0.5f, 3.0f};  // life, grav, angle, spin
  p.s2.x *= 2.0f;                   // twice the middle size: tau doubles
  p.s2.w = 1.25f;                   // lifeS
  p.s3 = {0.1f, 0.6f, 0.2f, 1.5f};  // z, vz, tilt, tiltSpeed
  s[5] = p;
  rig->Write(s);
  rig->Step();
  const Piece q = rig->Read()[5];

  const double dt = 1.0 / 30.0, tau = m.mTau * 2.0, k = std::exp(-dt / tau);
  const double gvy = -2.0 * tau;
  EXPECT_NEAR(q.velX(), 0.3 * k, 1e-5);
  EXPECT_NEAR(q.velY(), gvy + (0.2 - gvy) * k, 1e-5);
  EXPECT_NEAR(q.posX(), 0.4 + 0.3 * tau * (1 - k), 1e-5);
  EXPECT_NEAR(q.posY(), 0.6 + gvy * dt + (0.2 - gvy) * tau * (1 - k), 1e-5);
  EXPECT_NEAR(q.vz(), 0.6 * k, 1e-5);
  EXPECT_NEAR(q.z(), 0.1 + 0.6 * k * dt, 1e-5);
  EXPECT_NEAR(q.angle(), 0.5 + 3.0 * dt, 1e-5);
  EXPECT_NEAR(q.spin(), 3.0 * std::exp(-dt / 1.5), 1e-5);
  EXPECT_NEAR(q.tilt(), 0.2 + 1.5 * dt, 1e-5);
  EXPECT_NEAR(q.tiltSpeed(), 1.5 * std::exp(-dt / 2.0), 1e-5);
  EXPECT_NEAR(q.life(), 0.8 - dt / (2.0 * 1.25), 1e-5);
  EXPECT_EQ(q.grav(), 2.0f);
  EXPECT_EQ(q.size(), p.s2.x);
  EXPECT_EQ(q.sd(), p.s2.y);
  EXPECT_EQ(q.lifeS(), 1.25f);
  EXPECT_EQ(q.spawned(), 0.0f);
}

TEST_F(DebrisUpdate, TurbulenceKicksAreBoundedAndAspectCorrected) {
  DebrisMaterial m = kDebrisMaterials[5];  // Gas Fire: turbulent, rising
  m.mCollide = 0.0f;
  rig->in.material = m;
  rig->in.amount = 0.0f;
  rig->in.aspect = 2.0f;
  State s{};
  for (int i = 0; i < kPieces; ++i) s[i] = LivePiece(0.5f, 0.5f, m);
  rig->Write(s);
  rig->Step();
  const double bound = 0.5 * m.mTurb * std::sqrt(1.0 / 60.0) * 4.0;
  double maxX = 0, maxY = 0;
  for (const Piece& p : rig->Read()) {
    maxX = std::max(maxX, std::fabs(static_cast<double>(p.velX())));
    maxY = std::max(maxY, std::fabs(static_cast<double>(p.velY())));
  }
  EXPECT_LE(maxX, bound / 2.0 + 1e-6);
  EXPECT_GT(maxX, bound / 2.0 * 0.5);  // pieces are kicked, not merely dragged
  EXPECT_LE(maxY, bound + 1e-6);
}

TEST_F(DebrisUpdate, DeadPieceWithoutBirthPassesThrough) {
  rig->in.amount = 0.0f;
  State s{};
  Piece p;
  p.s0 = {0.3f, 0.4f, 0.5f, -0.6f};
  p.s1 = {-0.02f, 3.0f, 1.0f, 2.0f};
  p.s2 = {0.01f, 42.0f, 1.0f, 0.05f};  // stale birth flag, unset lifetime scale
  p.s3 = {0.5f, 0.1f, 0.7f, 0.3f};
  s[7] = p;
  rig->Write(s);
  rig->Step();
  const Piece q = rig->Read()[7];
  EXPECT_EQ(q.life(), 0.0f);
  EXPECT_EQ(q.spawned(), 0.0f);
  EXPECT_EQ(q.lifeS(), 1.0f);
  EXPECT_EQ(q.s0.x, p.s0.x);
  EXPECT_EQ(q.s0.w, p.s0.w);
  EXPECT_EQ(q.grav(), 3.0f);
  EXPECT_EQ(q.spin(), 2.0f);
  EXPECT_EQ(q.size(), 0.01f);
  EXPECT_EQ(q.sd(), 42.0f);
  EXPECT_EQ(q.z(), 0.5f);
  EXPECT_EQ(q.tiltSpeed(), 0.3f);
}

TEST_F(DebrisUpdate, PiecesAreCulledOutsideTheFrameBand) {
  DebrisMaterial m = kSandDust;
  m.mCollide = 0.0f;
  rig->in.material = m;
  rig->in.amount = 0.0f;
  struct Case {
    float x, y;
    bool alive;
  } cases[] = {{-0.21f, 0.5f, false}, {1.21f, 0.5f, false}, {0.5f, -0.21f, false},
               {0.5f, 1.36f, false},  {-0.19f, 0.5f, true}, {1.19f, 0.5f, true},
               {0.5f, 1.34f, true},   {0.5f, -0.15f, true}};
  State s{};
  int n = 0;
  for (const Case& c : cases) s[n++] = LivePiece(c.x, c.y, m);
  rig->Write(s);
  rig->Step();
  State out = rig->Read();
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(out[i].life() > 0.0f, cases[i].alive) << cases[i].x << ", " << cases[i].y;
}

TEST_F(DebrisUpdate, DepthStaysInItsRange) {
  DebrisMaterial m = kSandDust;
  rig->in.material = m;
  rig->in.amount = 0.0f;
  State s{};
  s[0] = LivePiece(0.5f, 0.5f, m);
  s[0].s3.y = 1.0e4f;
  s[1] = LivePiece(0.5f, 0.5f, m);
  s[1].s3.y = -1.0e4f;
  rig->Write(s);
  rig->Step();
  State out = rig->Read();
  EXPECT_EQ(out[0].z(), 3.0f);
  EXPECT_FLOAT_EQ(out[1].z(), -1.1f);
}

TEST_F(DebrisUpdate, FallingPieceSettlesOnTheFloorLyingFlat) {
  DebrisMaterial m = kSandDust;
  m.mLife = 1000.0f;
  m.mTurb = 0.0f;  // nothing but gravity and the floor
  rig->in.material = m;
  rig->in.amount = 0.0f;
  State s{};
  s[0] = LivePiece(0.5f, 0.4f, m);
  s[0].s1.y = 4.9f;  // grav
  s[0].s0.z = 0.3f;  // sliding sideways
  s[0].s3.z = 2.0f;  // tilted: settles at pi
  s[1] = s[0];
  s[1].s3.z = 1.0f;  // settles flat at 0
  rig->Write(s);
  for (int f = 0; f < 240; ++f) rig->Step();
  State out = rig->Read();
  const float fy = 0.03f + s[0].size() * 0.5f;
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(out[i].life(), 0.0f);
    EXPECT_FLOAT_EQ(out[i].posY(), fy);
    EXPECT_EQ(out[i].velY(), 0.0f);
    EXPECT_NEAR(out[i].velX(), 0.0f, 1e-4f);
  }
  EXPECT_NEAR(out[0].tilt(), 3.14159f, 1e-3f);
  EXPECT_NEAR(out[1].tilt(), 0.0f, 1e-3f);
}

TEST_F(DebrisUpdate, FastFallReboundsOffTheFloor) {
  DebrisMaterial m = kDebrisMaterials[7];  // Sparks: restitution 0.5
  rig->in.material = m;
  rig->in.amount = 0.0f;
  State s{};
  s[0] = LivePiece(0.5f, 0.04f, m);
  s[0].s1.y = 2.2f;
  s[0].s0.w = -3.0f;
  rig->Write(s);
  rig->Step();
  const Piece q = rig->Read()[0];
  EXPECT_FLOAT_EQ(q.posY(), 0.03f + s[0].size() * 0.5f);
  EXPECT_GT(q.velY(), 0.06f);
  EXPECT_LT(q.velY(), 3.0f * 0.5f);
}

// Without the floor (Ground at 0.5 or below, or no collisions) a falling
// piece leaves through the frame bottom; without collisions it also passes
// the frame sides.
TEST_F(DebrisUpdate, FloorAndWallsNeedGroundAndCollide) {
  struct Case {
    float ground, collide;
    bool floor;
  } cases[] = {{1.0f, 1.0f, true}, {0.5f, 1.0f, false}, {1.0f, 0.0f, false}};
  for (const Case& c : cases) {
    DebrisMaterial m = kSandDust;
    m.mLife = 1000.0f;
    rig->in.material = m;
    rig->in.amount = 0.0f;
    rig->in.ground = c.ground;
    rig->in.collide = c.collide;
    State s{};
    s[0] = LivePiece(0.5f, 0.2f, m);
    s[0].s1.y = 4.9f;
    s[1] = LivePiece(0.01f, 0.6f, m);  // heading out through the left side
    s[1].s0.z = -2.0f;
    rig->Write(s);
    rig->Step();
    EXPECT_LT(rig->Read()[1].velX() * (c.collide > 0 ? -1.0f : 1.0f), 0.0f)
        << "side wall, collide " << c.collide;
    for (int f = 0; f < 120; ++f) rig->Step();
    const Piece q = rig->Read()[0];
    EXPECT_EQ(q.life() > 0.0f, c.floor) << "ground " << c.ground << " collide " << c.collide;
  }
}

// A piece inside the body moving into it is bounced back out, unless
// collisions are off, it is too young, or it flies off the body's plane.
TEST_F(DebrisUpdate, BodyCollisionBouncesPiecesOut) {
  struct Case {
    const char* what;
    float collide, life, z;
    bool bounces;
  } cases[] = {{"contact", 1.0f, 0.5f, 0.0f, true},
               {"collide 0", 0.0f, 0.5f, 0.0f, false},
               {"too young", 1.0f, 0.99f, 0.0f, false},
               {"off the plane", 1.0f, 0.5f, 0.3f, false}};
  for (const Case& c : cases) {
    DebrisMaterial m = kSandDust;
    rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
    rig->in.material = m;
    rig->in.amount = 0.0f;
    rig->in.collide = c.collide;
    State s{};
    s[0] = LivePiece(0.72f, 0.5f, m);  // inside, near the right edge
    s[0].s0.z = -0.5f;                 // moving left, into the body
    s[0].s1 = {c.life, 0.01f, 0.0f, 0.0f};
    s[0].s3.x = c.z;
    rig->Write(s);
    rig->Step();
    const Piece q = rig->Read()[0];
    EXPECT_EQ(q.velX() > 0.0f, c.bounces) << c.what;
    if (c.bounces) {
      EXPECT_NEAR(q.velX(), 0.5f * m.mRest * std::exp(-1.0f / 60.0f / m.mTau), 0.01f);
      EXPECT_GT(q.posX(), 0.72f) << "pushed out along the normal";
      EXPECT_GT(q.tiltSpeed(), 0.0f);
    }
  }
}

TEST_F(DebrisUpdate, MovingBodyCarriesPiecesAlong) {
  // The body moves right at 1 frame height per second; a piece at rest on
  // its leading edge is hit and leaves faster than the body.
  rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
  rig->SetPhysics(Constant({1.0f / 1.6f, 0, 0, 1}));
  DebrisMaterial m = kSandDust;
  rig->in.material = m;
  rig->in.amount = 0.0f;
  State s{};
  s[0] = LivePiece(0.72f, 0.5f, m);
  s[0].s1 = {0.5f, 0.01f, 0.0f, 0.0f};
  rig->Write(s);
  rig->Step();
  EXPECT_NEAR(rig->Read()[0].velX(), 1.0f + m.mRest * 1.0f, 0.02f);
}

// How a piece's values for one roll cover 0..1: the widest gap they leave
// on the circle, and the share of them that differ from all the others.
struct Spread {
  float gap = 0.0f;
  float distinct = 1.0f;
};
Spread SpreadOf(std::vector<float> v) {
  if (v.empty()) return {1.0f, 0.0f};
  std::sort(v.begin(), v.end());
  Spread s{1.0f - v.back() + v.front(), 1.0f};
  for (size_t k = 1; k < v.size(); ++k) s.gap = std::max(s.gap, v[k] - v[k - 1]);
  s.distinct = float(std::unique(v.begin(), v.end()) - v.begin()) / float(v.size());
  return s;
}

TEST_F(DebrisUpdate, RandomnessKeepsItsSpreadAtTheEndOfTheSeedCycle) {
  // Every candidate passes, so the first one is the birth point, and each
  // piece is reborn when its roll falls below one half.
  rig->SetField(Constant({1, 0.5f, 0.5f, 1}));
  rig->SetPhysics(Constant({0.5f, 0, 0, 1}));
  rig->in.amount = 0.5f / (0.6f * kSandDust.mSpawn);

  // The seeds grow through a cycle: the window before the largest one is
  // the hash's hardest case.
  DebrisClock scan;
  std::uint32_t largest = 0;
  float largestSeed = 0.0f;
  while (scan.frame < 30000u) {
    const float seed = AdvanceDebrisClock(scan, 0.0f);
    if (seed > largestSeed) largestSeed = seed, largest = scan.frame;
  }
  constexpr int kFrames = 120;
  const struct {
    const char* what;
    std::uint32_t first;
  } windows[] = {{"the first seconds", 60}, {"the end of the seed cycle", largest - kFrames}};
  for (const auto& w : windows) {
    rig->Clock().frame = w.first - 1;
    std::vector<float> x[kPieces], y[kPieces], roll[kPieces];
    for (int f = 0; f < kFrames; ++f) {
      rig->KillAll();
      rig->Step();
      const State s = rig->Read();
      for (int i = 0; i < kPieces; ++i) {
        if (s[i].spawned() < 0.5f) continue;
        x[i].push_back(s[i].posX());
        y[i].push_back(s[i].posY());
        roll[i].push_back(s[i].sd() / 97.0f);  // the birth roll, as drawn
      }
    }
    // The worst piece: its birth rate, the widest stretch of the range that
    // its rolls and birth points never reach, and how often they repeat.
    double lowRate = 1.0, highRate = 0.0;
    Spread worst;
    for (int i = 0; i < kPieces; ++i) {
      const double rate = double(x[i].size()) / kFrames;
      lowRate = std::min(lowRate, rate);
      highRate = std::max(highRate, rate);
      for (const auto* values : {&x[i], &y[i], &roll[i]}) {
        const Spread s = SpreadOf(*values);
        worst.gap = std::max(worst.gap, s.gap);
        worst.distinct = std::min(worst.distinct, s.distinct);
      }
    }
    EXPECT_GT(lowRate, 0.3) << w.what;
    EXPECT_LT(highRate, 0.7) << w.what;
    EXPECT_LT(worst.gap, 0.3f) << w.what;
    EXPECT_GT(worst.distinct, 0.5f) << w.what;
  }
}

TEST_F(DebrisUpdate, AllOutputsStayFiniteUnderExtremeInputs) {
  MovingDisc();
  rig->SetPhysics(Constant({6.0e4f, -6.0e4f, 0, 1}));
  rig->in.amount = 1.0f;
  rig->in.inertia = 2.0f;
  for (int f = 0; f < 20; ++f) {
    rig->Step();
    for (const Piece& p : rig->Read())
      for (const Texel& t : {p.s0, p.s1, p.s2, p.s3})
        for (float v : {t.x, t.y, t.z, t.w}) ASSERT_TRUE(std::isfinite(v));
  }
}

}  // namespace
}  // namespace debris_test
