// The draw visits only the pieces its tile's set lists. A piece left out of
// a tile's set must change none of the tile's pixels, and a piece must be
// listed wherever it or its floor shadow shows, down to a tile corner and the
// shadow band's edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "debris/StageRig.h"

namespace debris_test {
namespace {

constexpr int kTile = 16;

struct Drawn {
  std::vector<Texel> out;   // the final frame
  std::vector<Texel> sets;  // one texel per tile: four words of 24 pieces
};

// One frame whose piece state is exactly `s`: the simulation runs, then its
// result is overwritten before binning and drawing.
// With `atlas`, every piece's fragment is that picture (as if each had been
// born over it).
Drawn DrawState(StageRig& rig, const State& s, const Picture& atlas = nullptr) {
  // As in a host's frame, the output is bound throughout.
  glBindFramebuffer(GL_FRAMEBUFFER, rig.Host().FramebufferName());
  EXPECT_TRUE(rig.Stage().BeginFrame(rig.params, rig.autoMaterial, rig.renderW, rig.renderH,
                                     rig.HostW(), rig.HostH()));
  rig.FillSource();
  glBindFramebuffer(GL_FRAMEBUFFER, rig.Host().FramebufferName());
  const DebrisInputs in = rig.Inputs();
  EXPECT_TRUE(rig.Stage().Simulate(in, rig.Quad()));
  rig.WriteState(s);
  if (atlas) Fill(rig.Stage().Resources().Atlas(rig.Stage().CurrentCopy()), atlas);
  glBindFramebuffer(GL_FRAMEBUFFER, rig.Host().FramebufferName());
  rig.Stage().Reach(in, rig.Quad());
  rig.Stage().Bin(in, rig.Quad());
  rig.Stage().Draw(in, rig.Quad());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return {rig.Output(), testkit::Read(rig.Stage().Resources().Bins())};
}

bool Listed(const Texel& set, int piece) {
  const float words[4] = {set.x, set.y, set.z, set.w};
  const auto word = static_cast<std::uint32_t>(words[piece / 24]);
  return (word >> (piece % 24)) & 1u;
}

// A still piece whose projected centre is output pixel corner (px, py):
// depth 0, so the projection is the identity.
Piece StillAt(const StageRig& rig, float px, float py, float size) {
  Piece p = LivePiece(px / rig.HostW(), py / rig.HostH(), kDebrisMaterials[8]);
  p.s2.x = size;
  return p;
}

// The floor shadow a lone still piece casts at output pixel (x, y), as the
// draw computes it, for a transparent picture.
double ShadowAt(const StageRig& rig, const Piece& p, int x, int y) {
  const double aspect = double(rig.HostW()) / rig.HostH();
  const double u = (x + 0.5) / rig.HostW(), v = (y + 0.5) / rig.HostH();
  const double hgt = p.posY() - 0.03, sz = p.s2.x;
  if (v >= 0.08 || hgt >= 0.2) return 0.0;
  const double dx = u * aspect - p.posX() * aspect, dy = (v - 0.03) * 5.0;
  return std::exp(-(dx * dx + dy * dy) / std::max(2.0 * sz * sz, 1e-6)) *
         std::exp(-std::max(hgt, 0.0) * 12.0) * 0.5;
}

// A rig of w x h output pixels whose body, a disc of radius 0.25 around
// (0.5, v) in the picture, moves right and up and sheds pieces, which age
// through their life in a few frames. Null (with a failure) when it cannot
// be made.
std::unique_ptr<StageRig> SheddingDisc(int w, int h, float v, const DebrisProgramTexts& texts,
                                       GLenum format = GL_RGBA32F) {
  std::string why;
  auto rig = StageRig::Create(&why, w, h, texts, format);
  EXPECT_TRUE(rig) << why;
  if (!rig) return rig;
  rig->renderW = w;
  rig->renderH = h;
  rig->SetField(DiscField(0.5f, v, 0.25f));
  rig->SetPhysics(Constant({0.5f, 0.3f, 0, 1}));
  rig->SetSource([v](float x, float y) {
    return std::hypot(x - 0.5f, y - v) < 0.25f ? Texel{x, y, 0.5f, 1.0f} : Texel{0, 0, 0, 0};
  });
  rig->params.amount = 1.0f;
  rig->dt = 0.1f;
  return rig;
}

struct Case {
  const char* name;
  int width, height;  // output pixels
  float px, py;       // where the piece's centre lies, in output pixels
};

TEST(DebrisTileSets, APieceOutsideATilesSetContributesNothingToIt) {
  const Case cases[] = {
      // Exactly on the corner four tiles share, well above the floor.
      {"tile corner", 256, 144, 128.0f, 64.0f},
      // On the shadow band's top edge (8 % of 200 pixels is one tile row)
      // and on a tile boundary: the shadow spreads wider than the piece.
      {"shadow band edge", 320, 200, 160.0f, 16.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto rig = StageRig::Create(&why, c.width, c.height);
    ASSERT_TRUE(rig) << why;
    rig->renderW = c.width;
    rig->renderH = c.height;
    ASSERT_TRUE(rig->Frame());  // makes the set

    const int piece = 37;
    State with{};
    with[piece] = StillAt(*rig, c.px, c.py, 0.05f);
    const Drawn a = DrawState(*rig, with);
    const Drawn b = DrawState(*rig, State{});

    const int tilesX = (c.width + kTile - 1) / kTile, tilesY = (c.height + kTile - 1) / kTile;
    ASSERT_EQ(a.sets.size(), size_t(tilesX * tilesY));
    int listed = 0;
    for (int ty = 0; ty < tilesY; ++ty)
      for (int tx = 0; tx < tilesX; ++tx) {
        const bool in = Listed(a.sets[size_t(ty * tilesX + tx)], piece);
        listed += in ? 1 : 0;
        for (int i = 0; i < kPieces; ++i) {
          if (i == piece) continue;
          ASSERT_FALSE(Listed(a.sets[size_t(ty * tilesX + tx)], i)) << "dead piece " << i;
        }
        if (in) continue;
        for (int y = ty * kTile; y < std::min(c.height, (ty + 1) * kTile); ++y)
          for (int x = tx * kTile; x < std::min(c.width, (tx + 1) * kTile); ++x) {
            const size_t k = size_t(y) * c.width + x;
            ASSERT_EQ(a.out[k].w, b.out[k].w) << "tile " << tx << "," << ty << " pixel " << x
                                              << "," << y;
            ASSERT_EQ(a.out[k].x, b.out[k].x) << x << "," << y;
          }
      }
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, tilesX * tilesY / 2) << "the sets are not simply everything";

    // The piece covers the four pixels around its centre, one in each tile
    // that meets there: each of those tiles must list it.
    const int cx = int(c.px), cy = int(c.py);
    for (int y : {cy - 1, cy})
      for (int x : {cx - 1, cx}) {
        const size_t k = size_t(y) * c.width + x;
        EXPECT_GT(a.out[k].w, b.out[k].w + 0.5f) << "the piece shows at " << x << "," << y;
      }
    if (c.py > 32.0f) {
      int corner = 0;
      for (int ty = 0; ty < tilesY; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) corner += Listed(a.sets[size_t(ty * tilesX + tx)], piece);
      EXPECT_EQ(corner, 4) << "a small piece on a corner belongs to exactly its four tiles";
    }

    // Beyond the piece's reach, what shows in the band is its shadow alone,
    // as far out as the shadow is non-zero: a set cut short would show none.
    const double reach = 0.05 * 1.7 * c.height + 1.0;
    int shadowed = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        if (std::hypot(x + 0.5 - c.px, y + 0.5 - c.py) <= reach) continue;
        const double want = ShadowAt(*rig, with[piece], x, y);
        const Texel& got = a.out[size_t(y) * c.width + x];
        ASSERT_NEAR(got.w, want, 1e-5 + 1e-3 * want) << x << "," << y;
        shadowed += want > 1e-3 ? 1 : 0;
      }
    if (c.py < 32.0f) {
      EXPECT_GT(shadowed, 100) << "the shadow reaches beyond the piece";
    }
  }
}

// Where a listed piece does not draw (out of the pixel's reach or under
// the cut), it leaves the composite exactly as it was, whatever its colour
// holds: a piece whose phase, and so its colour, is not a number changes
// no pixel of its tiles beyond its outline.
TEST(DebrisTileSets, AListedPieceThatDoesNotDrawLeavesThePixelAsItWas) {
  constexpr int kW = 256, kH = 144;
  std::string why;
  auto rig = StageRig::Create(&why, kW, kH);
  ASSERT_TRUE(rig) << why;
  rig->renderW = kW;
  rig->renderH = kH;
  ASSERT_TRUE(rig->Frame());  // makes the set

  const float px = 128.0f, py = 72.0f, size = 0.05f;  // a grain, well above the floor
  State without{};
  without[3] = StillAt(*rig, px - 20.0f, py, size);  // a neighbour that draws
  State with = without;
  with[40] = StillAt(*rig, px, py, size);
  with[40].s2.y = NAN;
  const Drawn a = DrawState(*rig, with);
  const Drawn b = DrawState(*rig, without);

  // A grain is exactly transparent beyond its size (sz pixels here).
  const float outline = 1.5f * size * kH;
  int checked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (std::hypot(x + 0.5f - px, y + 0.5f - py) <= outline) continue;
      const std::size_t k = std::size_t(y) * kW + x;
      for (int c = 0; c < 4; ++c) ASSERT_EQ(a.out[k][c], b.out[k][c]) << x << "," << y;
      const int tile = (y / kTile) * ((kW + kTile - 1) / kTile) + x / kTile;
      checked += Listed(a.sets[std::size_t(tile)], 40) ? 1 : 0;
    }
  EXPECT_GT(checked, 100) << "pixels of the piece's own tiles beyond its outline";
}

// Tiles a little smaller than the largest pieces' reach, as in a 720p
// output, so that a reach cut short leaves some covered pixel out.
constexpr int kShedW = 640, kShedH = 360;

// Twelve frames of the shedding disc in `material`, binned as `texts` say,
// and how many pieces the tiles' sets listed over them.
struct BinnedRun {
  std::vector<std::vector<Texel>> frames;
  long listed = 0;
};
BinnedRun RunShedding(float material, const DebrisProgramTexts& texts) {
  BinnedRun r;
  auto rig = SheddingDisc(kShedW, kShedH, 0.5f, texts);
  if (!rig) return r;
  rig->params.material = material;
  for (int f = 0; f < 12; ++f) {
    EXPECT_TRUE(rig->Frame());
    r.frames.push_back(rig->Output());
    for (const Texel& set : testkit::Read(rig->Stage().Resources().Bins()))
      for (int piece = 0; piece < kPieces; ++piece) r.listed += Listed(set, piece) ? 1 : 0;
  }
  return r;
}

// Clouds and leaves are binned by where their coverage can reach at their
// size and flutter now, not by the draw's reach over their whole life: the
// frames, pixel for pixel, are those of bins by the draw's reach, with
// fewer pieces listed.
TEST(DebrisTileSets, PiecesBinnedByTheirReachNowLoseNoPixel) {
  constexpr int kW = kShedW, kH = kShedH;
  // Every material whose shape has a worked-out bound.
  struct Material {
    float value;
    bool muchFewer;  // at most three quarters of the listings
  };
  const Material materials[] = {{2.0f, true}, {3.0f, true}, {4.0f, true},  {5.0f, true},
                                {6.0f, true}, {7.0f, true}, {9.0f, true},  {10.0f, true},
                                {11.0f, true}};
  for (const auto [material, muchFewer] : materials) {
  SCOPED_TRACE(material);
  const auto disc = [](float u, float v) {
    return std::hypot(u - 0.5f, v - 0.5f) < 0.25f ? Texel{u, v, 0.5f, 1.0f} : Texel{0, 0, 0, 0};
  };
  auto run = [&](bool tight) {
    DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
    texts.binnedByReachNow = tight;
    return RunShedding(material, texts);
  };
  const BinnedRun tight = run(true), loose = run(false);
  ASSERT_EQ(tight.frames.size(), loose.frames.size());
  int covered = 0;
  for (std::size_t f = 0; f < tight.frames.size(); ++f)
    for (std::size_t i = 0; i < tight.frames[f].size(); ++i) {
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(tight.frames[f][i][c], loose.frames[f][i][c]) << "frame " << f << " pixel " << i;
      const Texel picture = disc((int(i % kW) + 0.5f) / kW, (int(i / kW) + 0.5f) / kH);
      float change = 0.0f;
      for (int c = 0; c < 4; ++c) change += std::fabs(loose.frames[f][i][c] - picture[c]);
      covered += change > 0.02f ? 1 : 0;
    }
  EXPECT_GT(covered, 0) << "the pieces must show for the comparison to mean anything";
  EXPECT_LE(tight.listed, loose.listed);


  if (muchFewer) {
    EXPECT_LT(tight.listed, loose.listed * 3 / 4) << tight.listed << " against " << loose.listed;
  }
  }
}

// A cloud is listed where its lobes can pass the cut, not wherever the
// disc that holds its lobes at any turn meets the tile: the frames, pixel
// for pixel, are those of bins by that disc, with clearly fewer pieces
// listed.
TEST(DebrisTileSets, CloudsListedWhereTheirLobesCanShowLoseNoPixel) {
  auto run = [](bool byLobes) {
    DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
    texts.cloudsBinnedByLobes = byLobes;
    return RunShedding(7.0f, texts);  // "Gas Fire"
  };
  const BinnedRun lobes = run(true), discs = run(false);
  ASSERT_EQ(lobes.frames.size(), 12u);
  ASSERT_EQ(discs.frames.size(), 12u);
  for (std::size_t f = 0; f < lobes.frames.size(); ++f)
    for (std::size_t i = 0; i < lobes.frames[f].size(); ++i)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(lobes.frames[f][i][c], discs.frames[f][i][c]) << "frame " << f << " pixel " << i;
  // About 6 % fewer here, shadows' listings included.
  EXPECT_LT(lobes.listed, discs.listed * 97 / 100)
      << lobes.listed << " listed against " << discs.listed;
}

// An 8-bit output at the picture's size lists, in a tile no piece reaches,
// only the shadows that can move one of its 8-bit values: the frames are
// those of a float output, rounded, with fewer band tiles drawn. The
// pieces stand at several heights above the floor, some of them reaching
// into the band, over a picture of every alpha.
TEST(DebrisTileSets, ShadowsTooFaintToShowAreLeftOutOfAnEightBitOutputsSets) {
  constexpr int kW = 320, kH = 200;
  struct Drawing {
    std::vector<Texel> out;
    long bandListed = 0;
  };
  auto draw = [&](GLenum format) {
    Drawing d;
    std::string why;
    auto rig = StageRig::Create(&why, kW, kH, DebrisProgramTexts::Embedded(), format);
    EXPECT_TRUE(rig) << why;
    if (!rig) return d;
    rig->renderW = kW;
    rig->renderH = kH;
    rig->SetSource([](float u, float v) {
      const float a = std::fmod(u * 3.0f + v, 1.0f);
      return Texel{0.9f * a, 0.5f * a * v, 0.2f * a, a};
    });
    EXPECT_TRUE(rig->Frame());
    State s{};
    // x and y in pixels, size: the large ones' shadows fade over several
    // tiles, beyond their reach.
    const float at[][3] = {{40, 6, 0.02f},   {90, 36, 0.06f},   {150, 24, 0.03f},
                           {230, 30, 0.05f}, {280, 12, 0.005f}, {300, 60, 0.04f}};
    for (int i = 0; i < 6; ++i) s[size_t(10 + 13 * i)] = StillAt(*rig, at[i][0], at[i][1], at[i][2]);
    const Drawn drawn = DrawState(*rig, s);
    d.out = drawn.out;
    const int tilesX = (kW + kTile - 1) / kTile;
    // The band is the bottom 16 pixels: one row of tiles.
    for (int tx = 0; tx < tilesX; ++tx)
      for (int i = 0; i < kPieces; ++i) d.bandListed += Listed(drawn.sets[size_t(tx)], i);
    return d;
  };
  const Drawing exact = draw(GL_RGBA32F), rounded = draw(GL_RGBA8);
  ASSERT_EQ(exact.out.size(), rounded.out.size());
  int shaded = 0;
  for (std::size_t i = 0; i < exact.out.size(); ++i) {
    const int x = int(i % kW), y = int(i / kW);
    for (int c = 0; c < 4; ++c)
      ASSERT_EQ(std::lround(exact.out[i][c] * 255.0f), std::lround(rounded.out[i][c] * 255.0f))
          << "pixel " << x << "," << y << " channel " << c;
    const Texel picture{0.0f, 0.0f, 0.0f, std::fmod((x + 0.5f) / kW * 3.0f + (y + 0.5f) / kH, 1.0f)};
    shaded += y < 16 && exact.out[i].w > picture.w + 2.0f / 255.0f ? 1 : 0;
  }
  EXPECT_GT(shaded, 50) << "the shadows must show for the comparison to mean anything";
  EXPECT_LT(rounded.bandListed, exact.bandListed * 3 / 4)
      << rounded.bandListed << " against " << exact.bandListed;
}

// Each tile is tested only against the pieces its region of 4 x 4 tiles
// listed: its set is the one testing every piece gives, bit for bit, for
// every material, on a float output and on an 8-bit one (whose band tiles
// keep only the shadows that can show), at a size that cuts the last regions
// and tiles short.
TEST(DebrisTileSets, TilesBinnedThroughTheirRegionsListWhatTestingEveryPieceWould) {
  constexpr int kW = 330, kH = 190;
  const int tilesX = (kW + kTile - 1) / kTile;
  for (GLenum format : {GLenum(GL_RGBA32F), GLenum(GL_RGBA8)}) {
    SCOPED_TRACE(format == GL_RGBA8 ? "8-bit output" : "float output");
    auto sets = [&](bool throughRegions) {
      std::vector<std::vector<Texel>> frames;
      DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
      texts.binnedThroughRegions = throughRegions;
      // A body low in the picture, so that pieces fall into the floor band.
      auto rig = SheddingDisc(kW, kH, 0.3f, texts, format);
      if (!rig) return frames;
      for (int material = 2; material < 2 + kDebrisMaterialCount; ++material) {
        rig->params.material = float(material);
        for (int f = 0; f < 6; ++f) {
          EXPECT_TRUE(rig->Frame());
          frames.push_back(testkit::Read(rig->Stage().Resources().Bins()));
        }
      }
      return frames;
    };
    const std::vector<std::vector<Texel>> through = sets(true), every = sets(false);
    ASSERT_EQ(through.size(), every.size());
    long listed = 0, bandListed = 0;
    for (std::size_t f = 0; f < through.size(); ++f) {
      ASSERT_EQ(through[f].size(), every[f].size());
      for (std::size_t t = 0; t < through[f].size(); ++t) {
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(through[f][t][c], every[f][t][c]) << "frame " << f << " tile " << t;
        for (int i = 0; i < kPieces; ++i) {
          const bool in = Listed(every[f][t], i);
          listed += in;
          bandListed += in && t < std::size_t(tilesX);
        }
      }
    }
    EXPECT_GT(listed, 1000) << "the pieces must be listed for the comparison to mean anything";
    EXPECT_GT(bandListed, 0) << "and some in the floor band";
  }
}

}  // namespace
}  // namespace debris_test

namespace debris_test {
namespace {

// A snapped piece is drawn around the centre of its grid cell, up to 0.71
// of a cell from where it is, and so is the blob it melts into at the end
// of its life: the bins' disc must hold the blob's reach beyond that move,
// not only the shape's. Large fading Digital pieces, each a hair past a
// corner of its cell so that the snap moves it as far as it goes, moving
// at speeds where the draw's own reach (which allows for a frame of travel)
// holds the whole blob, drawn into a float output: the frame is the one of
// bins by the draw's reach, pixel for pixel.
TEST(DebrisTileSets, AFadingSnappedPiecesBlobLosesNoPixel) {
  constexpr int kW = 640, kH = 360;
  const float aspect = float(kW) / kH;
  const DebrisMaterial& digital = kDebrisMaterials[9];
  auto draw = [&](bool tight) {
    DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
    texts.binnedByReachNow = tight;
    std::string why;
    auto rig = StageRig::Create(&why, kW, kH, texts, GL_RGBA32F);
    EXPECT_TRUE(rig) << why;
    if (!rig) return std::vector<Texel>{};
    rig->renderW = kW;
    rig->renderH = kH;
    rig->params.material = 11.0f;  // Digital
    EXPECT_TRUE(rig->Frame());
    State s{};
    for (int i = 0; i < kPieces; ++i) {
      const float size = 0.15f + 0.01f * float(i % 7);
      const float life = 0.25f;  // fading, the blob near its widest
      const float t = life / 0.5f;
      const float endB = 1.0f - t * t * (3.0f - 2.0f * t);
      // The cell is the size now: swollen by the fade, grown over the life.
      const float q = size * (1.0f + digital.mExpand * (1.0f - life)) * (1.0f + 0.35f * endB);
      const float cx = (std::floor((0.1f + 0.07f * float(i % 12)) * aspect / q) + 0.02f) * q;
      const float cy = (std::floor((0.1f + 0.1f * float(i / 12)) / q) + 0.02f) * q;
      Piece p = LivePiece(cx / aspect, cy, digital);
      p.s2.x = size;
      p.s1.x = life;
      // A shutter blur of 0.28 to 0.40 sizes.
      const float blur = 0.28f + 0.12f * float(i) / float(kPieces - 1);
      p.s0.w = 2.0f * blur * q / rig->dt;
      s[std::size_t(i)] = p;
    }
    return DrawState(*rig, s, Constant({0.6f, 0.5f, 0.4f, 1.0f})).out;
  };
  const std::vector<Texel> tight = draw(true), loose = draw(false);
  ASSERT_EQ(tight.size(), loose.size());
  ASSERT_FALSE(tight.empty());
  int drawn = 0, lost = 0;
  for (std::size_t i = 0; i < tight.size(); ++i) {
    drawn += loose[i].w > 0.5f ? 1 : 0;  // the shadows stay below
    bool same = true;
    for (int c = 0; c < 4; ++c) same = same && tight[i][c] == loose[i][c];
    lost += same ? 0 : 1;
  }
  EXPECT_EQ(lost, 0) << "pixels that bins by the draw's reach draw and the tight bins lose";
  EXPECT_GT(drawn, 1000) << "the pieces must show for the comparison to mean anything";
}

}  // namespace
}  // namespace debris_test
