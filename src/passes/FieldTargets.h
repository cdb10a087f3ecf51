#pragma once
// The field-sized targets (480 x field height, RGBA16F unless a set says
// otherwise): the mask field with its scratch targets, the motion pair, the
// physics and spring pairs, the inertia target and the physics' signal, and
// the tile flags of the passes drawn in two forms (the
// blurs and physics, whose framebuffers have a stencil buffer for it). They
// are made together and re-made together when the field height changes.

#include <array>

#include "glbase/FrameShortcuts.h"
#include "glbase/PassDraw.h"
#include "glbase/MultiTargetFramebuffer.h"
#include "passes/FrameTiming.h"
#include "passes/SizeRules.h"
#include "passes/TargetPair.h"

namespace passes {

// Whether physics reads the field's g and a from the signal, a copy of them
// alone: a shortcut, so the frame written out reads the field itself.
inline constexpr bool kSignalCopy = kFrameShortcuts;

// Field texels per side of a tile of the field passes' tile tests.
constexpr int kFieldTilePixels = 8;

// Physics and spring pairs share one index and one warm-up counter.
struct PhysicsPairs {
  RenderTarget phys[2];
  RenderTarget spring[2];
  // spring[n] and phys[n] in one framebuffer: both stages run in one draw,
  // in two forms split by the stencil.
  MultiTargetFramebuffer both[2];
  int index = 0;
  WarmCounter warmup;

  const RenderTarget& CurrentPhys() const { return phys[index]; }
  const RenderTarget& CurrentSpring() const { return spring[index]; }
  // Joins spring[n] and phys[n] in both[n] (made anew); false when one fails.
  bool Join();
  void FreeJoined();
  void Advance() {
    index = 1 - index;
    warmup.Step();
  }
};

struct FieldTargets {
  Size size;  // stored size; 0 x 0 before the first creation
  RenderTarget mask;
  RenderTarget blur;
  TargetPair field;
  TargetPair motion;
  PhysicsPairs physics;
  RenderTarget inertia;
  // The physics' signal, the field's soft mask and luma (g, a) alone in two
  // channels and shown in g and a again by a swizzle: the flow's filtered
  // reads fetch half the bytes. Made only with kSignalCopy.
  RenderTarget signal;
  // The tile flags of whichever field pass is split next, and a second
  // set the tests build them from: one texel per tile of kFieldTilePixels.
  RenderTarget tileFlags;
  RenderTarget tileScratch;

  // What physics reads the field's g and a from: the signal or the field.
  GLuint PhysicsSignal() const {
    return kSignalCopy ? signal.TextureName() : field.Current().TextureName();
  }

  // Makes every field target the settings need exist at this size; on a
  // (re)creation the temporal pairs warm up again, the motion and physics
  // pairs start cleared and the physics clock restarts. Any failure returns
  // false, and the next call tries again. Clears leave `viewport` set.
  bool Ensure(Size size, bool motionEnabled, bool genericInertia, FrameClock& physicsClock,
              const Viewport& viewport);
  void Release();

  // Targets made and freed together, with one description.
  struct Set {
    RenderTarget* targets[4];
    int count;
    bool wanted;
    bool cleared;         // passes read them before they first write them
    WarmCounter* warmup;  // restarts when the set is made; null: none
    RenderTarget::Stencil stencil;  // for passes drawn in two forms
    GLenum format = GL_RGBA16F;
    const ReadSwizzle* swizzle = nullptr;  // what reads see; null: the texture as it is
  };
  // Every set, in the order they are made; `wanted` follows the settings.
  std::array<Set, 6> Sets(bool motionEnabled, bool genericInertia);

 private:
  bool Complete(bool motionEnabled, bool genericInertia);
};

}  // namespace passes
