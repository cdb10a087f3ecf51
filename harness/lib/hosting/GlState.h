#pragma once
// The GL state a plug-in frame must leave as it found it, captured before
// and after a call and compared with explicit allowances for what the
// plug-in's frame is known to change (it unbinds the units it bound and no
// other, stops using its program, and may set the clear colour; the active
// unit comes back as the host had it).

#include <array>
#include <string>
#include <vector>

namespace harness {

// Every unit a plug-in may use and some beyond: a 4.1 core context has at
// least 48 combined units.
constexpr int kSnapshotTextureUnits = 32;

struct GlStateSnapshot {
  int drawFramebuffer = 0, readFramebuffer = 0;
  std::array<int, 4> viewport{};
  int activeTexture = 0;  // unit index (0 for GL_TEXTURE0)
  std::array<int, kSnapshotTextureUnits> textures2D{};
  int program = 0;
  int vertexArray = 0, arrayBuffer = 0;
  bool blend = false, depthTest = false, stencilTest = false, scissorTest = false, cullFace = false;
  std::array<int, 4> blendFunc{};      // src rgb, dst rgb, src alpha, dst alpha
  std::array<int, 2> blendEquation{};  // rgb, alpha
  std::array<int, 3> stencilFunc{};  // function, reference, value mask (front faces)
  std::array<int, 3> stencilOp{};    // stencil fail, depth fail, depth pass (front faces)
  int renderbuffer = 0;
  std::array<bool, 4> colorMask{};
  bool depthMask = false;
  std::array<float, 4> clearColor{};
  int unpackAlignment = 0, packAlignment = 0;

  // Reads the current context's state; the active unit is restored afterwards.
  static GlStateSnapshot Capture();
};

struct StateExpectations {
  std::vector<int> activeUnitMayBecome;    // units the active unit may end on
  std::vector<int> unitsMayBecomeUnbound;  // units whose binding may become 0
  bool programMayBecomeZero = false;
  bool vertexArrayMayBecomeZero = false;
  bool arrayBufferMayBecomeZero = false;
  bool clearColorMayChange = true;

  // Nothing may change except the clear colour.
  static StateExpectations Unchanged() { return {}; }
  // What a plug-in's frame call may change, given the texture units its
  // passes bind (each of which a frame leaves unbound). The harness knows the
  // plug-in only through its entry point, so the units come from the caller.
  static StateExpectations PluginFrame(std::vector<int> unitsItBinds) {
    StateExpectations e;
    e.unitsMayBecomeUnbound = std::move(unitsItBinds);
    e.programMayBecomeZero = true;
    e.vertexArrayMayBecomeZero = true;
    e.arrayBufferMayBecomeZero = true;
    return e;
  }
};

// One line per difference the expectations do not allow; empty when none.
std::string DescribeStateChanges(const GlStateSnapshot& before, const GlStateSnapshot& after,
                                 const StateExpectations& allowed = StateExpectations::Unchanged());

}  // namespace harness
