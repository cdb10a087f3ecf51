// The debris stage as the frame pipeline drives it: resources, the frame's
// passes, the final composite and the GL state it leaves behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "GlslTexts.h"
#include "debris/StageRig.h"
#include "hosting/HostFrame.h"

namespace debris_test {
namespace {

// Drives whole frames through a StageRig, then judges them by reading back the host framebuffer,
// the piece state, the atlases or plain GL state. Cases that need exact pieces render one frame to
// create the textures, write the state by hand and render again, so what they see is that state
// one simulation step later. Cases that need births set a body field, a motion field and a picture
// and let the stage shed pieces itself. Programs, clock and state persist between frames of one
// rig, so the order of the frames inside a case matters.
const float kDt = 1.0f / 60.0f;

// A subject disc, opaque inside, with a colour gradient; premultiplied.
Texel DiscPicture(float u, float v) {
  float d = std::hypot(u - 0.5f, v - 0.5f);
  if (d >= 0.25f) return {0, 0, 0, 0};
  return {u, v, 0.5f, 1.0f};
}

// Premultiplied with alpha 1, so nothing drawn behind it may show. The blue of 0.6 is the value
// later cases look for to prove that the picture is untouched.
Texel Opaque(float, float) { return {0.1f, 0.2f, 0.6f, 1.0f}; }

class DebrisStageTest : public testkit::RigTest<StageRig> {
 protected:
  // The field disc has the same centre and radius as DiscPicture, so births lie over visible
  // colour. The constant motion is what makes the body shed; a case that leaves SetPhysics out
  // gets no pieces.
  void MovingSubject() {
    rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
    rig->SetPhysics(Constant({0.5f, 0.3f, 0, 1}));
    rig->SetSource(DiscPicture);
  }
  // A living grain of the given size with no motion at all.
  static Piece StillPiece(float x, float y, float z, float size) {
    // Row 8 of the table is what material option 10 selects, as options are rows plus 2. s2.x
    // holds the size and s3.x the depth: 0 is the body's plane, negative is toward the camera.
    Piece p = LivePiece(x, y, kDebrisMaterials[8]);
    p.s2.x = size;
    p.s3.x = z;
    return p;
  }
  // Where a piece at (x, y) and depth z appears: nearer pieces are drawn
  // farther from the frame centre.
  static std::pair<float, float> Projected(float x, float y, float z) {
    // Depth 0 gives a scale of 1. At z = -0.5 it is 2 / 1.5 = 1.33, so a piece at x = 0.7 appears
    // at 0.5 + 0.2 * 1.33 = 0.767; at z = 0.6 it is 0.77 and y = 0.8 appears at 0.731. The floor
    // of 0.35 keeps the divisor positive for pieces at or behind the camera.
    const float aspect = 64.0f / 36.0f, persp = 2.0f / std::max(2.0f + z, 0.35f);
    const float cx = aspect * 0.5f + (x * aspect - aspect * 0.5f) * persp;
    return {cx / aspect, 0.5f + (y - 0.5f) * persp};
  }
  // Puts pieces in place: one frame to create the set, then the state.
  void Place(const State& s) {
    // The state textures exist only after a frame has begun with debris on, so writing before this
    // would have no target. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(rig->Frame());
    rig->WriteState(s);
  }
};

TEST_F(DebrisStageTest, OffUnlessAMaterialAndAnAmountAreSet) {
  // The pairs sit on both sides of the two thresholds: a material of 0.4 still counts as none, and
  // an amount of 0.001 is off while 0.0011 below is on. NaN in either value also means off.
  struct Case {
    float material, amount;
  } off[] = {{0.0f, 0.35f}, {0.4f, 1.0f}, {10.0f, 0.001f}, {10.0f, 0.0f}, {NAN, 1.0f}, {10.0f, NAN}};
  // These must run before the first accepted frame, because the checks after the loop rely on no
  // resource having been made yet.
  for (const Case& c : off) {
    rig->params.material = c.material;
    rig->params.amount = c.amount;
    EXPECT_FALSE(rig->Frame()) << c.material << " " << c.amount;
  }
  EXPECT_FALSE(rig->Stage().Resources().PieceStateReady()) << "nothing is made while debris is off";
  EXPECT_EQ(rig->Stage().SourceTarget(), nullptr);
  rig->params.material = 1.0f;  // "Auto"
  rig->params.amount = 0.0011f;
  EXPECT_TRUE(rig->Frame());
  // Auto takes the row handed to BeginFrame, which is the rig's autoMaterial of 8, instead of
  // deriving it from the option number.
  EXPECT_EQ(rig->Stage().Row(), 8);
}

TEST_F(DebrisStageTest, ResourcesAreOneClearedSetAndFollowTheRenderSize) {
  DebrisStage& stage = rig->Stage();
  // An arbitrary viewport that matches none of the sizes used below, so a clear that left its own
  // viewport behind would be noticed.
  glViewport(3, 4, 50, 60);
  // A zero or negative size is refused, whether it belongs to the render size (the first pair) or
  // to the viewport (the second). The accepted call after these shows that a refusal does not
  // stick.
  EXPECT_FALSE(stage.BeginFrame(rig->params, 8, 0, 36, 64, 36));
  EXPECT_FALSE(stage.BeginFrame(rig->params, 8, 64, -1, 64, 36));
  EXPECT_FALSE(stage.BeginFrame(rig->params, 8, 64, 36, 0, 36));
  ASSERT_TRUE(stage.BeginFrame(rig->params, 8, 40, 24, 64, 36));
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[0], 3);
  EXPECT_EQ(vp[3], 60) << "the clears restore the viewport";

  const DebrisResources& res = stage.Resources();
  ASSERT_TRUE(res.PieceStateReady());
  ASSERT_NE(stage.SourceTarget(), nullptr);
  EXPECT_EQ(stage.SourceTarget()->Width(), 40u);
  EXPECT_EQ(stage.SourceTarget()->Height(), 24u);
  EXPECT_EQ(stage.SourceTarget()->InternalFormat(), static_cast<GLenum>(GL_RGBA8));
  EXPECT_EQ(PooledUserCount(res.SourceHandle()), 1);
  // Five names per copy: slots 0 to 3 are the state textures and slot 4 is the atlas, so the atlas
  // of copy 1 lands in names[9].
  GLuint names[10];
  for (int copy = 0; copy < 2; ++copy) {
    for (int k = 0; k < 4; ++k) {
      const RenderTarget& t = res.State(copy, k);
      // One texel per piece in a single row; a piece is the four texels at the same x across the
      // four textures. The atlas of 384 x 256 holds the same 96 pieces as 12 x 8 tiles of 32
      // pixels.
      EXPECT_EQ(t.Width(), 96u);
      EXPECT_EQ(t.Height(), 1u);
      EXPECT_EQ(t.InternalFormat(), static_cast<GLenum>(GL_RGBA32F));
      names[copy * 5 + k] = t.TextureName();
    }
    EXPECT_EQ(res.Atlas(copy).Width(), 384u);
    EXPECT_EQ(res.Atlas(copy).Height(), 256u);
    EXPECT_EQ(res.Atlas(copy).InternalFormat(), static_cast<GLenum>(GL_RGBA8));
    names[copy * 5 + 4] = res.Atlas(copy).TextureName();
  }
  // Life is kept in s1.x and zero means dead, so a cleared set starts with no pieces instead of
  // with whatever the textures held.
  for (const Piece& p : rig->ReadState())
    for (const Texel& t : {p.s0, p.s1, p.s2, p.s3}) EXPECT_EQ(t.x + t.y + t.z + t.w, 0.0f);
  for (const Texel& t : rig->ReadAtlas(0)) ASSERT_EQ(t.w, 0.0f);

  // Another render size: only the source target follows.
  EXPECT_EQ(res.Bins().Width(), 4u) << "one texel per 16 x 16 output pixels, rounded up";
  // 36 / 16 is 2.25, which gives 3 rows. The 40 x 24 render size would give only 2, so this also
  // ties the bins to the viewport and not to the source target.
  EXPECT_EQ(res.Bins().Height(), 3u);
  ASSERT_TRUE(stage.BeginFrame(rig->params, 8, 32, 20, 64, 36));
  EXPECT_EQ(stage.SourceTarget()->Width(), 32u);
  // Unchanged texture names show that state and atlases were kept, not remade, so living pieces
  // survive a change of render size.
  for (int copy = 0; copy < 2; ++copy) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(res.State(copy, k).TextureName(), names[copy * 5 + k]);
    EXPECT_EQ(res.Atlas(copy).TextureName(), names[copy * 5 + 4]);
  }

  // Counted just before Release, so the difference of one is the source target alone; state and
  // atlas textures are not pool entries.
  const std::size_t entries = PoolEntryCount();
  // Release empties the resources in place, so the reference `res` taken earlier can still be
  // queried afterwards.
  stage.Release();
  EXPECT_EQ(PoolEntryCount(), entries - 1) << "the last user frees the pooled target";
  EXPECT_FALSE(res.PieceStateReady());
  EXPECT_EQ(stage.SourceTarget(), nullptr);
  EXPECT_FALSE(res.ProgramsFailed());
}

TEST_F(DebrisStageTest, ASourceTargetThatCannotBeMadeSkipsTheFrameOnly) {
  // 1 << 20 is 1,048,576 pixels wide, far beyond the texture sizes GL implementations offer.
  // Unlike a failed program build, this failure must not latch: the next call with a normal size
  // has to succeed.
  EXPECT_FALSE(rig->Stage().BeginFrame(rig->params, 8, 1 << 20, 16, 64, 36));
  EXPECT_TRUE(rig->Stage().BeginFrame(rig->params, 8, 64, 36, 64, 36));
  rig->Context().TakeErrors();  // the refused size may have been reported
}

TEST(DebrisStagePrograms, AFailedBuildLatchesUntilRelease) {
  std::string why;
  DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
  // Only the draw text is broken, by an undeclared name, so the other programs can still build and
  // the case also covers releasing them again.
  texts.draw = "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = nope; }\n";
  auto rig = StageRig::Create(&why, 64, 36, texts);
  ASSERT_TRUE(rig) << why;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(rig->Frame());
  EXPECT_FALSE(rig->Frame());
  std::string printed = testing::internal::GetCapturedStdout();
  // The first search pins one message to the very start of the output and the second, from
  // position 1, finds no other: two refused frames, one build attempt.
  EXPECT_EQ(printed.find("Fragment Shader error: "), 0u);
  EXPECT_EQ(printed.find("Fragment Shader error: ", 1), std::string::npos)
      << "a failed build is not retried";
  EXPECT_TRUE(rig->Stage().Resources().ProgramsFailed());
  EXPECT_FALSE(rig->Stage().Resources().PieceStateReady());
  DebrisStage& stage = rig->Stage();
  EXPECT_FALSE(stage.Resources().AnyProgramReady()) << "every program is released";

  // The texts are still broken after Release, so the frame fails again; the message printed a
  // second time is what proves the latch was cleared.
  stage.Release();
  EXPECT_FALSE(stage.Resources().ProgramsFailed());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(rig->Frame());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Fragment Shader error: "),
            std::string::npos)
      << "tried again after GL release";
}

// "Digital" pixel squares hide in about one 1/15-second slot in five,
// piece by piece, however long the debris clock has run.
// Each material's values are constants in its own draw program, so that the
// compiler drops what the material never does; its frames are those of one
// program that takes the values as uniforms. The compiler may round an
// operation on a constant differently, by a unit in the last place, which
// is all the tolerance allows.
TEST(DebrisStageMaterials, FoldingAMaterialIntoItsProgramChangesNoPixel) {
  // Renders every material row in turn on one rig, so pieces shed under one material live on into
  // the next. Both runs go through the same sequence, which keeps their frames comparable index by
  // index.
  auto framesOf = [](bool fold) {
    std::vector<std::vector<Texel>> frames;
    DebrisProgramTexts texts = DebrisProgramTexts::Embedded();
    texts.foldMaterials = fold;
    std::string why;
    std::unique_ptr<StageRig> rig = StageRig::Create(&why, 64, 36, texts);
    // EXPECT and an early return, because a gtest ASSERT cannot be used in a lambda that returns a
    // value. The empty result is caught by the size check before anything is indexed.
    EXPECT_TRUE(rig) << why;
    if (!rig) return frames;
    rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
    rig->SetPhysics(Constant({0.5f, 0.3f, 0, 1}));
    rig->SetSource(DiscPicture);
    rig->params.amount = 1.0f;
    for (int material = 2; material < 2 + kDebrisMaterialCount; ++material) {
      rig->params.material = float(material);
      for (int f = 0; f < 4; ++f) EXPECT_TRUE(rig->Frame());
      frames.push_back(rig->Output());
    }
    return frames;
  };
  const std::vector<std::vector<Texel>> folded = framesOf(true), general = framesOf(false);
  ASSERT_EQ(folded.size(), std::size_t(kDebrisMaterialCount));
  ASSERT_EQ(general.size(), folded.size());
  for (int m = 0; m < kDebrisMaterialCount; ++m) {
    int differing = 0, pieces = 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i < folded[m].size(); ++i) {
      const int x = int(i % 64), y = int(i / 64);
      const Texel picture = DiscPicture((x + 0.5f) / 64, (y + 0.5f) / 36);
      float d = 0.0f, change = 0.0f;
      for (int c = 0; c < 4; ++c) {
        d = std::max(d, std::fabs(folded[m][i][c] - general[m][i][c]));
        change += std::fabs(general[m][i][c] - picture[c]);
      }
      // The limit of 1e-6 is about eight float steps at 1.0, enough for last-place rounding and
      // far below a visible change.
      differing += d > 1e-6f;
      worst = std::max(worst, d);
      // Measures the general frame against the bare picture. Storing the picture in 8 bits can
      // move a channel by about 0.002, or 0.008 over four, so a sum above 0.05 must come from a
      // piece.
      pieces += change > 0.05f;
    }
    EXPECT_EQ(differing, 0) << "material row " << m << ", worst " << worst;
    EXPECT_GT(pieces, 0) << "material row " << m << " shows no piece to compare";
  }
}

TEST(DebrisStageFlicker, DigitalPiecesFlickerAtTheirRateLateInAShow) {
  constexpr int kW = 128, kH = 72, kSlots = 100;
  std::string why;
  auto rig = StageRig::Create(&why, kW, kH);
  ASSERT_TRUE(rig) << why;
  rig->params.material = 11.0f;  // "Digital"
  rig->renderW = kW;
  rig->renderH = kH;
  // 96 still squares on a grid over a clear picture, clear of the floor,
  // with opaque picture fragments.
  State s{};
  // Twelve columns by eight rows, with y running from 0.28 to 0.931. At 128 x 72 the centres are
  // about 10.7 pixels apart across and 6.7 up, so the 3 x 3 samples of two pieces never overlap.
  for (int i = 0; i < kPieces; ++i) {
    s[i] = LivePiece((i % 12 + 0.5f) / 12.0f, 0.28f + (i / 12) * 0.093f, kDebrisMaterials[9]);
    s[i].s1.y = 0.0f;  // no gravity
    s[i].s2.x = 0.06f;
  }
  // One huge step brings the clock there at once. What it does to the pieces does not matter,
  // since the state is written afresh before each measured frame.
  rig->dt = 3000.0f;  // the debris clock's fiftieth minute
  ASSERT_TRUE(rig->Frame());
  // Pieces placed through the state were never born over a picture, so their tiles would stay
  // transparent and nothing would show. Both copies are filled because frames alternate between
  // them.
  for (int copy = 0; copy < 2; ++copy)
    testkit::Clear(rig->Stage().Resources().Atlas(copy), {1, 1, 1, 1});
  rig->dt = 1.0f / 15.0f;  // one flicker slot per frame
  int shown[kPieces] = {};
  for (int f = 0; f < kSlots; ++f) {
    // Rewritten each time so that the pieces neither age nor drift; the clock is then the only
    // thing that changes from frame to frame.
    rig->WriteState(s);
    ASSERT_TRUE(rig->Frame());
    const std::vector<Texel> px = rig->Output();
    for (int i = 0; i < kPieces; ++i) {
      // Piece 0 lies at (5.33, 20.16) and is sampled around pixel (5, 20). The largest alpha of
      // the 3 x 3 block is used because a Digital piece snaps to a grid and may be drawn slightly
      // off its position.
      const int cx = int(s[i].posX() * kW), cy = int(s[i].posY() * kH);
      float alpha = 0.0f;
      for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) alpha = std::max(alpha, px[size_t(y) * kW + x].w);
      shown[i] += alpha > 0.5f ? 1 : 0;
    }
  }
  double mean = 0.0, low = 1.0, high = 0.0;
  for (int n : shown) {
    const double hidden = 1.0 - double(n) / kSlots;
    mean += hidden / kPieces;
    low = std::min(low, hidden);
    high = std::max(high, hidden);
  }
  // If slots are independent, one piece's hidden share over 100 of them scatters by about 0.04
  // around 0.18, hence the wide bounds per piece below. The mean over 96 pieces scatters far less
  // and gets the tight bound.
  EXPECT_NEAR(mean, 0.18, 0.03);
  EXPECT_GT(low, 0.03) << "a piece that never flickers";
  EXPECT_LT(high, 0.45) << "a piece that stays hidden";
}

TEST_F(DebrisStageTest, RunLeavesTheGlStateAsItFoundIt) {
  MovingSubject();
  // Render size, viewport size and host size all differ here, so a viewport left over from one of
  // the stage's own passes cannot pass for the restored one.
  ASSERT_TRUE(rig->Stage().BeginFrame(rig->params, 8, 40, 24, 50, 30));
  rig->FillSource();
  // The host target has to be bound before Run, which is expected to return to it after its own
  // passes; FillSource comes first because it draws into another target.
  glBindFramebuffer(GL_FRAMEBUFFER, rig->Host().FramebufferName());
  glActiveTexture(GL_TEXTURE0);
  DebrisInputs in = rig->Inputs();
  in.viewportX = 2;
  in.viewportY = 3;
  in.viewportWidth = 50;
  in.viewportHeight = 30;
  rig->Stage().Run(in, rig->Quad());

  // Program starts at -1, as does each unit's binding below, so a query that wrote nothing could
  // not be mistaken for the expected 0.
  GLint v[4], draw = 0, read = 0, program = -1, active = 0;
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 3);
  EXPECT_EQ(v[2], 50);
  EXPECT_EQ(v[3], 30);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  EXPECT_EQ(static_cast<GLuint>(draw), rig->Host().FramebufferName());
  EXPECT_EQ(static_cast<GLuint>(read), rig->Host().FramebufferName());
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  for (int u = 0; u < 16; ++u) {
    GLint bound = -1;
    glActiveTexture(GL_TEXTURE0 + u);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "unit " << u;
  }
  // The loop above moved the active unit itself, after the stage's own value had been checked, so
  // it is put back here.
  glActiveTexture(GL_TEXTURE0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  GLboolean colour[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, colour);
  EXPECT_TRUE(colour[0] && colour[1] && colour[2] && colour[3]);
  GLint func = 0, pass = 0;
  glGetIntegerv(GL_STENCIL_FUNC, &func);
  glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &pass);
  EXPECT_EQ(func, GL_ALWAYS);
  EXPECT_EQ(pass, GL_KEEP);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // BeginFrame and Run together make one step: the clock gains one dt, the frame count becomes 1
  // and the copy just written becomes the current one.
  EXPECT_FLOAT_EQ(rig->Stage().Clock().seconds, kDt);
  EXPECT_EQ(rig->Stage().Clock().frame, 1u);
  EXPECT_EQ(rig->Stage().CurrentCopy(), 1);
}

TEST_F(DebrisStageTest, WhereNoPieceReachesTheOutputIsThePicture) {
  rig->SetField(DiscField(0.5f, 0.5f, 0.25f));  // a still subject: no pieces
  rig->SetSource(DiscPicture);
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(rig->Frame());
  std::vector<Texel> out = rig->Output();
  for (int y = 0; y < rig->HostH(); ++y)
    for (int x = 0; x < rig->HostW(); ++x) {
      // Render and host sizes are equal, so each pixel samples one source texel at its centre and
      // even the hard edge of the disc stays unblended.
      Texel want = rig->SourceAt((x + 0.5f) / rig->HostW(), (y + 0.5f) / rig->HostH());
      const Texel& got = out[static_cast<size_t>(y) * rig->HostW() + x];
      ASSERT_NEAR(got.x, want.x, 1.0f / 255 + 1e-4f) << x << "," << y;
      ASSERT_NEAR(got.y, want.y, 1.0f / 255 + 1e-4f) << x << "," << y;
      // Tighter than the colour bounds because the picture's alpha is 0 or 1 everywhere, and 8
      // bits hold both exactly.
      ASSERT_NEAR(got.w, want.w, 1e-4f) << x << "," << y;
    }
}

// The pieces are drawn in the stage's own target and copied to the host's
// viewport, the empty tiles straight from the picture: a viewport away from
// the window's origin shows the same frame, and nothing outside it changes.
TEST_F(DebrisStageTest, AViewportAwayFromTheWindowOriginShowsTheSameFrame) {
  // A host target with room around the viewport.
  std::string why;
  // Released first, since the assignment alone would build the new rig while the old one is still
  // alive.
  rig.reset();
  // A host of 73 x 43: the viewport at (5, 4) ends at 69 and 40, which leaves a margin on all four
  // sides to check for stray writes.
  rig = StageRig::Create(&why, 64 + 9, 36 + 7);
  ASSERT_TRUE(rig) << why;
  rig->SetSource(DiscPicture);
  ASSERT_TRUE(rig->Frame());
  State s{};
  s[0] = StillPiece(0.3f, 0.5f, 0.0f, 0.08f);
  s[1] = StillPiece(0.7f, 0.5f, -0.5f, 0.08f);
  s[2] = StillPiece(0.52f, 0.06f, 0.0f, 0.05f);  // and its floor shadow
  // The same pieces, one step on, over a 64 x 36 viewport at (x, y).
  auto frameAt = [&](int x, int y) {
    // The state is written before each frame so that both start from the same pieces; otherwise
    // the second would show them a further step on.
    rig->viewX = x;
    rig->viewY = y;
    rig->viewW = 64;
    rig->viewH = 36;
    rig->WriteState(s);
    EXPECT_TRUE(rig->Frame());
    return rig->Output();
  };
  const std::vector<Texel> want = frameAt(0, 0), got = frameAt(5, 4);
  const int hostW = rig->HostW();
  // The value the host target holds where nothing has been drawn. Comparing it exactly catches
  // even a write that leaves a pixel nearly unchanged.
  const auto& sentinel = harness::kUnwrittenSentinel;
  int piecePixels = 0;
  for (int y = 0; y < rig->HostH(); ++y)
    for (int x = 0; x < hostW; ++x) {
      const Texel& g = got[static_cast<std::size_t>(y) * hostW + x];
      // Host pixel (5, 4) is viewport pixel (0, 0) and is compared with that pixel of the frame
      // drawn at the origin.
      const int vx = x - 5, vy = y - 4;
      if (vx < 0 || vy < 0 || vx >= 64 || vy >= 36) {
        for (int c = 0; c < 4; ++c) ASSERT_EQ(g[c], sentinel[c]) << "outside at " << x << "," << y;
        continue;
      }
      const Texel& w = want[static_cast<std::size_t>(vy) * hostW + vx];
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(g[c], w[c], 1.0f / 255 + 1e-4f) << vx << "," << vy;
      const Texel picture = DiscPicture((vx + 0.5f) / 64, (vy + 0.5f) / 36);
      float change = 0.0f;
      for (int c = 0; c < 4; ++c) change += std::fabs(w[c] - picture[c]);
      piecePixels += change > 0.05f;
    }
  EXPECT_GT(piecePixels, 20) << "the frame must show pieces for the comparison to mean anything";
}

// Quadrants of four colours (u right, v up), so a flipped or mirrored
// scale shows.
Texel Quadrants(float u, float v) {
  if (v >= 0.5f) return u < 0.5f ? Texel{0.8f, 0.1f, 0.1f, 1.0f} : Texel{0.1f, 0.8f, 0.1f, 1.0f};
  return u < 0.5f ? Texel{0.1f, 0.1f, 0.8f, 1.0f} : Texel{0.8f, 0.8f, 0.8f, 1.0f};
}

TEST_F(DebrisStageTest, TheDrawScalesASmallerRenderUpToTheViewport) {
  rig->SetSource(Quadrants);
  rig->renderW = 32;
  rig->renderH = 18;
  ASSERT_TRUE(rig->Frame());
  EXPECT_EQ(rig->Stage().SourceTarget()->Width(), 32u);
  std::vector<Texel> out = rig->Output();
  ASSERT_EQ(out.size(), 64u * 36u);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) {
      // The band skipped below is two source texels on either side of a border, which is 2 / 32 *
      // 64 = 4 output pixels. Outside it every filtered sample lies within one quadrant and can be
      // compared with the flat colour.
      const float u = (x + 0.5f) / 64, v = (y + 0.5f) / 36;
      // Linear filtering blends the quadrants within a source texel of
      // their border.
      if (std::fabs(u - 0.5f) < 2.0f / 32 || std::fabs(v - 0.5f) < 2.0f / 18) continue;
      const Texel want = Quadrants(u, v), got = out[static_cast<std::size_t>(y) * 64 + x];
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(got[c], want[c], 1.0f / 255 + 1e-4f) << x << "," << y;
    }
}

TEST_F(DebrisStageTest, NewbornPiecesCarryTheirFragmentFromTheBirthFrame) {
  MovingSubject();
  rig->params.amount = 1.0f;
  int checked = 0;
  for (int f = 0; f < 4 && checked == 0; ++f) {
    // The atlas as it was before the frame, to compare the tiles of pieces not born in it. Before
    // the first frame there is no set to read, so a blank atlas of the same size takes its place.
    std::vector<Texel> before = rig->Stage().Resources().PieceStateReady()
                                    ? rig->ReadAtlas(rig->Stage().CurrentCopy())
                                    : std::vector<Texel>(384 * 256);
    ASSERT_TRUE(rig->Frame());
    State s = rig->ReadState();
    // Read through CurrentCopy again, because the frame has switched copies: the atlas in `before`
    // came from the other one.
    std::vector<Texel> atlas = rig->ReadAtlas(rig->Stage().CurrentCopy());
    for (int i = 0; i < kPieces; ++i) {
      // The tile of a piece follows from its index: piece 37 is in column 1 and row 3, so its tile
      // starts at texel (32, 96).
      const int tx = (i % 12) * 32, ty = (i / 12) * 32;
      auto texel = [&](const std::vector<Texel>& a, int x, int y) {
        return a[static_cast<size_t>(ty + y) * 384 + tx + x];
      };
      if (s[i].spawned() > 0.5f) {
        // The tile centre shows the picture at the birth point.
        Texel want = DiscPicture(s[i].posX(), s[i].posY());
        Texel got = texel(atlas, 16, 16);
        // Skip births so close to the picture's edge that filtering blends in
        // the transparent outside.
        if (std::hypot(s[i].posX() - 0.5f, s[i].posY() - 0.5f) > 0.25f - 2.0f / 36.0f) continue;
        // The picture's red and green are its own u and v, so these two checks locate the spot the
        // fragment was cut from, to within about 3 picture pixels across and 2 up.
        EXPECT_NEAR(got.x, want.x, 0.05f) << "piece " << i;
        EXPECT_NEAR(got.y, want.y, 0.05f) << "piece " << i;
        ++checked;
      } else {
        // A sparse 5 x 5 sample of alpha. Tiles without a birth must be carried over into the new
        // copy, or older pieces would lose their fragment.
        for (int y = 0; y < 32; y += 7)
          for (int x = 0; x < 32; x += 7)
            ASSERT_EQ(texel(atlas, x, y).w, texel(before, x, y).w) << "tile " << i << " kept";
      }
    }
  }
  EXPECT_GT(checked, 0);
}

TEST_F(DebrisStageTest, EveryMaterialGivesAValidPremultipliedFrame) {
  MovingSubject();
  rig->params.amount = 1.0f;
  for (int option = 2; option <= 11; ++option) {
    rig->params.material = static_cast<float>(option);
    for (int f = 0; f < 8; ++f) {
      ASSERT_TRUE(rig->Frame());
      // Checked at frames 3 and 7 of each material. Pieces from the previous option are still
      // alive at first, so the change of material is covered too.
      if (f % 4 == 3) {
        std::string bad = FirstInvalidPixel(rig->Output(), rig->HostW());
        ASSERT_EQ(bad, "") << "material option " << option << " frame " << f;
      }
    }
  }
  int alive = 0;
  for (const Piece& p : rig->ReadState()) alive += p.life() > 0.0f ? 1 : 0;
  EXPECT_GT(alive, 0) << "the frames had pieces in them";
  // Pieces drawn in front of the opaque disc may tint it, never thin it.
  EXPECT_GT(rig->OutputAt(0.5f, 0.5f).w, 0.999f) << "the subject is still there";
}

TEST_F(DebrisStageTest, HostileParameterValuesStillGiveValidFrames) {
  MovingSubject();
  // NaN is left out of `amount`, since it switches debris off and Frame would return false; an
  // infinite amount counts as on and must still give a valid frame.
  struct Case {
    float collide, ground, inertia, amount;
  } cases[] = {{NAN, NAN, NAN, 1.0f}, {1e30f, 1e30f, 1e30f, 1e30f}, {-1e30f, -5.0f, -1e30f, INFINITY}};
  for (const Case& c : cases) {
    rig->params = DebrisParams{};
    rig->params.material = 3.0f;  // "Solid": collides, bounces
    rig->params.collide = c.collide;
    rig->params.ground = c.ground;
    rig->params.inertia = c.inertia;
    rig->params.amount = c.amount;
    for (int f = 0; f < 8; ++f) ASSERT_TRUE(rig->Frame());
    ASSERT_EQ(FirstInvalidPixel(rig->Output(), rig->HostW()), "");
    // The state feeds the next frame, so one bad number would persist. A NaN or infinity in any
    // component makes the sum non-finite, so one test covers all four.
    for (const Piece& p : rig->ReadState())
      for (const Texel& t : {p.s0, p.s1, p.s2, p.s3})
        ASSERT_TRUE(std::isfinite(t.x + t.y + t.z + t.w));
  }
}

TEST_F(DebrisStageTest, PiecesFlyingAtTheCameraCoverThePictureOthersHideBehindIt) {
  rig->SetSource(Opaque);
  State s{};
  s[0] = StillPiece(0.3f, 0.5f, 0.0f, 0.08f);   // in the body's plane
  s[1] = StillPiece(0.7f, 0.5f, -0.5f, 0.08f);  // toward the camera
  s[2] = StillPiece(0.5f, 0.8f, 0.6f, 0.08f);   // away from the camera
  Place(s);
  ASSERT_TRUE(rig->Frame());
  // Compares colour only, against the picture at the same point. Rounding to 8 bits adds at most
  // about 0.006 over three channels, so 0.02 is reached only by something drawn there.
  auto differs = [&](std::pair<float, float> at) {
    Texel o = rig->OutputAt(at.first, at.second), w = rig->SourceAt(at.first, at.second);
    return std::fabs(o.x - w.x) + std::fabs(o.y - w.y) + std::fabs(o.z - w.z) > 0.02f;
  };
  // Samples must be taken where the pieces appear, not where they are stored: the near one shows
  // at u = 0.767 and the far one at v = 0.731.
  const auto plane = Projected(0.3f, 0.5f, 0.0f), near = Projected(0.7f, 0.5f, -0.5f),
             far = Projected(0.5f, 0.8f, 0.6f);
  EXPECT_FALSE(differs(plane)) << "behind the opaque picture";
  EXPECT_TRUE(differs(near)) << "in front of the picture";
  EXPECT_FALSE(differs(far));

  // Where the picture is transparent, the pieces behind it show.
  rig->SetSource(Constant({0, 0, 0, 0}));
  // The state is not written again; the same motionless pieces go on for one more step, and only
  // the picture in front of them has changed.
  ASSERT_TRUE(rig->Frame());
  EXPECT_GT(rig->OutputAt(plane.first, plane.second).w, 0.5f);
  EXPECT_GT(rig->OutputAt(far.first, far.second).w, 0.3f);
  EXPECT_LT(rig->OutputAt(0.1f, 0.2f).w, 1e-6f) << "nothing where no piece reaches";
}

TEST_F(DebrisStageTest, GlowIsSplitBetweenTheLayersLikeThePieces) {
  rig->params.material = 8.0f;  // "Light": fully emissive stars
  rig->SetSource(Opaque);
  State s{};
  s[0] = StillPiece(0.3f, 0.5f, 0.0f, 0.05f);
  s[1] = StillPiece(0.7f, 0.5f, -0.5f, 0.05f);
  Place(s);
  ASSERT_TRUE(rig->Frame());
  const auto plane = Projected(0.3f, 0.5f, 0.0f), near = Projected(0.7f, 0.5f, -0.5f);
  Texel behind = rig->OutputAt(plane.first, plane.second);
  Texel front = rig->OutputAt(near.first, near.second);
  // The star in the body's plane is behind the opaque picture, so its light must not be added on
  // top: the blue stays at the picture's 0.6.
  EXPECT_NEAR(behind.z, 0.6f, 0.01f);
  EXPECT_GT(front.x, 0.1f + 0.2f) << "the star brightens the picture";
}

TEST_F(DebrisStageTest, FloorShadowLiesInTheBottomBandBehindThePicture) {
  rig->SetSource(Constant({0, 0, 0, 0}));
  const float aspect = 64.0f / 36.0f;
  State s{};
  s[0] = StillPiece(0.5f, 0.06f, 0.0f, 0.05f);
  s[1] = StillPiece(0.2f, 0.06f, 0.0f, 0.05f);
  s[1].s1.x = 0.0f;  // dead: casts no shadow
  Place(s);
  ASSERT_TRUE(rig->Frame());
  // A distance of 0.06 is just outside the grain's size of 0.05, so the sample meets shadow and
  // not grain. Dividing by the aspect turns it into the u step, about 0.034.
  const float off = 0.06f / aspect;  // beside the grain, in frame units
  Texel band = rig->OutputAt(0.5f + off, 0.02f);
  EXPECT_GT(band.w, 0.03f);
  EXPECT_LT(band.x + band.y + band.z, 1e-6f) << "a shadow is black";
  EXPECT_LT(rig->OutputAt(0.5f + off, 0.11f).w, 1e-6f) << "nothing above the band";
  EXPECT_LT(rig->OutputAt(0.2f + off, 0.02f).w, 1e-6f) << "dead pieces cast none";

  rig->SetSource(Opaque);
  ASSERT_TRUE(rig->Frame());
  Texel covered = rig->OutputAt(0.5f + off, 0.02f);
  EXPECT_NEAR(covered.z, 0.6f, 1.0f / 255 + 1e-4f) << "the picture covers the shadow";
}

TEST_F(DebrisStageTest, SwitchingOffAndOnAgainResumesThePieces) {
  MovingSubject();
  rig->params.amount = 1.0f;
  for (int f = 0; f < 5; ++f) ASSERT_TRUE(rig->Frame());
  // Pieces, clock and copy index are all captured, because a resumed stage needs the three to
  // agree: the index says which textures hold the newest state.
  const State before = rig->ReadState();
  const DebrisClock clock = rig->Stage().Clock();
  const int copy = rig->Stage().CurrentCopy();

  rig->params.material = 0.0f;  // "None"
  for (int f = 0; f < 3; ++f) EXPECT_FALSE(rig->Frame());
  EXPECT_EQ(rig->Stage().Clock().frame, clock.frame);
  EXPECT_EQ(rig->Stage().Clock().seconds, clock.seconds);
  EXPECT_EQ(rig->Stage().CurrentCopy(), copy);
  // Frames refused while off must not age the pieces either, so the lives are compared exactly.
  State idle = rig->ReadState();
  for (int i = 0; i < kPieces; ++i) ASSERT_EQ(idle[i].life(), before[i].life());

  rig->params.material = 10.0f;
  rig->params.amount = 0.0011f;  // hardly any new births
  ASSERT_TRUE(rig->Frame());
  // Only the new frame is counted; the three refused ones are not made up for on return.
  EXPECT_EQ(rig->Stage().Clock().frame, clock.frame + 1);
  State after = rig->ReadState();
  int continued = 0;
  for (int i = 0; i < kPieces; ++i)
    if (before[i].life() > 0.1f && after[i].life() > 0.0f && after[i].spawned() == 0.0f) {
      EXPECT_LT(after[i].life(), before[i].life());
      EXPECT_GT(after[i].life(), before[i].life() - 0.05f) << "one frame older, not reborn";
      ++continued;
    }
  EXPECT_GT(continued, 0);
}

}  // namespace
}  // namespace debris_test
