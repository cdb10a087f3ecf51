#include "passes/Stabilisation.h"

#include "framework/FXBase.h"
#include "glbase/FrameShortcuts.h"
#include "passes/FrameContext.h"
#include "passes/PassBindings.h"
#include "passes/PassPrograms.h"

namespace passes {

namespace {

// New targets start transparent black: the warm-up hides them from the
// smoothing, and the reveal trail then has nothing stale to fade out.
bool MakeCleared(TargetPair& pair, const Size& s, const Viewport& viewport) {
  return MakeTargets({&pair.target[0], &pair.target[1]}, {s.width, s.height, GL_RGBA8, true},
                     viewport);
}

}  // namespace

bool Stabilisation::EnsureTargets(const Size& wanted, const Viewport& viewport) {
  if (wanted == size_ && stabilised_.BothReady()) return true;
  const bool ok = MakeCleared(stabilised_, wanted, viewport);
  reveal_.Free();
  // Stored even on failure: the missing pair makes the next frame try again.
  size_ = wanted;
  stabilised_.warmup.Restart();
  reveal_.warmup.Restart();
  return ok;
}

bool Stabilisation::EnsureRevealTargets(const Viewport& viewport) {
  if (reveal_.BothReady()) return true;
  // A pair that cannot be made skips the reveal this frame; the next tries again.
  const bool ok = MakeCleared(reveal_, size_, viewport);
  reveal_.warmup.Restart();
  return ok;
}

bool Stabilisation::Prepare(FrameContext& f, const StabilisationControls& c) {
  plan_ = {};
  if (!c.wanted) {
    active_ = false;
    revealActive_ = false;
    return false;
  }
  if (!active_) {
    stabilised_.warmup.Restart();
    reveal_.warmup.Restart();
  }
  if (c.revealWanted && !revealActive_) reveal_.warmup.Restart();
  active_ = true;
  revealActive_ = c.revealWanted;

  const bool targetsOk = EnsureTargets(
      StabilisedSize(f.hostInput.width, f.hostInput.height, f.hostInput.usedU, f.hostInput.usedV, f.scale, f.render),
      f.viewport);
  const bool revealProgram = c.revealWanted && f.programs.EnsureReveal();
  if (!targetsOk) return false;
  plan_.draws = true;
  plan_.reveal = revealProgram && f.settings.frameworkMotion && EnsureRevealTargets(f.viewport);

  // Later passes read only the picture and the texel row and column that
  // filtering at its edge weighs in (see StabilisedRegion), and each
  // stabilised texel depends on its own past alone, so the rest of a padded
  // pair is left undrawn: every frame is as if it were drawn whole while the
  // picture keeps its place in the texture (texels a growing picture takes
  // in start from what they last held). The reveal pass instead reads
  // neighbours of every texel of this and last frame's picture and its trail
  // spreads in from the padding, so while it is wanted the whole pair is
  // drawn, also on frames before it can draw, whose picture it then reads.
  plan_.drawn =
      c.revealWanted || !kFrameShortcuts ? size_ : StabilisedRegion(size_, f.hostInput.usedU, f.hostInput.usedV);
  plan_.texels =
      kFrameShortcuts && size_ == InputTextureSize(f.hostInput.width, f.hostInput.height);
  // The rest of the frame reads the picture this stage is about to draw.
  f.input = {stabilised_.Next().TextureName(), size_.width, size_.height, f.hostInput.usedU,
             f.hostInput.usedV};
  return true;
}

void Stabilisation::Draw(FrameContext& f, const StabilisationControls& c) {
  if (!plan_.draws) return;
  ShaderProgram& program = plan_.texels ? f.programs.stabiliseTexels : f.programs.stabilise;
  DrawPassOverArea(program, stabilised_.Next(), {0, 0, plan_.drawn.width, plan_.drawn.height},
                   f.quad, [&](ShaderProgram& p, BoundInputs& inputs) {
                     inputs.Bind({unit::kInput, f.hostInput.name});
                     inputs.Bind({unit::kMask, stabilised_.Current().TextureName()});
                     p.SetVec2(uniform::kTexel, 1.0f / float(size_.width),
                               1.0f / float(size_.height));
                     p.SetFloat(uniform::kAmin, c.amin);
                     p.SetFloat(uniform::kWarm, stabilised_.warmup.Uniform());
                   });
  stabilised_.Advance();

  if (plan_.reveal) {
    const float warm = (reveal_.warmup.Warm() && stabilised_.warmup.Warm()) ? 1.0f : 0.0f;
    const RenderTarget& previous = stabilised_.Next();  // last frame's picture
    DrawPassReading(f.programs.reveal, reveal_.Next(), f.quad,
             {{unit::kInput, f.input.name},
              {unit::kMask, previous.TextureName()},
              {unit::kThird, reveal_.Current().TextureName()}},
             [&](ShaderProgram& p) {
               p.SetVec2(uniform::kTexel, 1.0f / float(size_.width), 1.0f / float(size_.height));
               p.SetFloat(uniform::kThr, c.revealThreshold);
               p.SetFloat(uniform::kDecay, c.revealDecay);
               p.SetFloat(uniform::kWarm, warm);
             });
    reveal_.Advance();
  }
}

void Stabilisation::Release() {
  stabilised_.Free();
  reveal_.Free();
  size_ = {};
  active_ = false;
  revealActive_ = false;
  plan_ = {};
}

}  // namespace passes
