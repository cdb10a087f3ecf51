#include "passes/FieldTargets.h"

#include "glbase/PassDraw.h"
#include "glbase/TileQuads.h"

namespace passes {

bool PhysicsPairs::Join() {
  FreeJoined();
  for (int n = 0; n < 2; ++n)
    if (!both[n].Create({&spring[n], &phys[n]}, RenderTarget::Stencil::kWith)) return false;
  return true;
}

void PhysicsPairs::FreeJoined() {
  for (MultiTargetFramebuffer& b : both) b.Free();
}

namespace {

// The signal's two channels read as the field's g and a.
constexpr ReadSwizzle kSignalAsField = {GL_ZERO, GL_RED, GL_ZERO, GL_GREEN};

}  // namespace

std::array<FieldTargets::Set, 6> FieldTargets::Sets(bool motionEnabled, bool genericInertia) {
  using S = RenderTarget::Stencil;
  // The motion and physics passes read their previous result from the start.
  return {{
      {{&mask, &blur}, 2, true, false, nullptr, S::kWith},
      {{&field.target[0], &field.target[1]}, 2, true, false, &field.warmup, S::kNone},
      {{&motion.target[0], &motion.target[1]}, 2, motionEnabled, true, &motion.warmup, S::kNone},
      {{&physics.phys[0], &physics.phys[1], &physics.spring[0], &physics.spring[1]},
       4,
       true,
       true,
       &physics.warmup,
       S::kNone},
      {{&inertia}, 1, genericInertia, false, nullptr, S::kNone},
      {{&signal}, 1, kSignalCopy, false, nullptr, S::kNone, GL_RG16F, &kSignalAsField},
  }};
}

// Unwanted sets are skipped, so switching on a setting whose targets do not exist yet makes
// Ensure() remake the family even at an unchanged size.
bool FieldTargets::Complete(bool motionEnabled, bool genericInertia) {
  for (const Set& set : Sets(motionEnabled, genericInertia))
    for (int i = 0; set.wanted && i < set.count; ++i)
      if (!set.targets[i]->IsReady()) return false;
  return physics.both[0].IsReady() && physics.both[1].IsReady() && tileFlags.IsReady() &&
         tileScratch.IsReady();
}

bool FieldTargets::Ensure(Size wanted, bool motionEnabled, bool genericInertia,
                          FrameClock& physicsClock, const Viewport& viewport) {
  if (size == wanted && Complete(motionEnabled, genericInertia)) return true;

  // Each set is made whole or not at all. A failure fails the frame, and
  // since Complete() then finds a target missing, the next frame makes the
  // family again rather than leaving it part made.
  physics.FreeJoined();
  for (const Set& set : Sets(motionEnabled, genericInertia)) {
    if (!set.wanted) continue;
    const TargetDesc desc{wanted.width, wanted.height, set.format, set.cleared, set.stencil};
    if (!MakeTargets(set.targets, set.count, desc, viewport)) return false;
    for (int i = 0; set.swizzle && i < set.count; ++i)
      set.targets[i]->SetReadSwizzle(*set.swizzle);
    if (set.warmup) set.warmup->Restart();
  }
  size = wanted;
  if (!physics.Join()) return false;
  const TargetDesc tiles{tile_quads::TilesFor(wanted.width, kFieldTilePixels),
                        tile_quads::TilesFor(wanted.height, kFieldTilePixels), GL_RGBA8};
  if (!MakeTargets({&tileFlags, &tileScratch}, tiles, viewport)) return false;
  physicsClock.Restart();
  return true;
}

void FieldTargets::Release() {
  physics.FreeJoined();
  tileFlags.FreeTarget();
  tileScratch.FreeTarget();
  // The loop ignores `wanted`, so targets made under earlier settings are freed too.
  for (const Set& set : Sets(true, true))
    for (int i = 0; i < set.count; ++i) set.targets[i]->FreeTarget();
  // A zero size makes the next Ensure() with a real size create everything again.
  size = {};
}

}  // namespace passes
