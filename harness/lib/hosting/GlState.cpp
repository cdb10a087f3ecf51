/*
 * Reads the GL state that matters to a host into a plain snapshot, and turns two snapshots into a
 * text of their differences. Capture only queries, apart from stepping the active texture unit,
 * which it puts back. DescribeStateChanges makes no GL calls, so it can run at any time after both
 * captures. It reports a field that differs unless the allowances cover that exact change, and
 * each kind of value has a Show overload for printing it.
 */
#include "hosting/GlState.h"

#include <GL/glew.h>

#include <algorithm>
#include <sstream>


namespace harness {

namespace {

// For states with a single value only, as GL writes through the pointer as many integers as the
// state has. A name GL rejects leaves v untouched, so the result is then 0.
int GetInt(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// A viewport prints as "(0, 0, 64, 36)". Elements go straight to the stream, so a bool array such
// as the colour mask shows 1 and 0, not the on and off of the single-bool overload.
template <typename T, std::size_t N>
std::string Show(const std::array<T, N>& a) {
  std::ostringstream s;
  s << "(";
  for (std::size_t i = 0; i < N; ++i) s << (i ? ", " : "") << a[i];
  s << ")";
  return s.str();
}

std::string Show(bool b) { return b ? "on" : "off"; }
std::string Show(int v) { return std::to_string(v); }

}  // namespace

GlStateSnapshot GlStateSnapshot::Capture() {
  GlStateSnapshot s;
  s.drawFramebuffer = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
  s.readFramebuffer = GetInt(GL_READ_FRAMEBUFFER_BINDING);
  glGetIntegerv(GL_VIEWPORT, s.viewport.data());
  const int active = GetInt(GL_ACTIVE_TEXTURE);
  // Stored as an index, GL_TEXTURE2 as 2, so it compares directly with the unit numbers in
  // StateExpectations.
  s.activeTexture = active - GL_TEXTURE0;
  for (int unit = 0; unit < kSnapshotTextureUnits; ++unit) {
    // The 2D binding query answers for the active unit alone, so each unit has to be made active
    // in turn.
    glActiveTexture(GL_TEXTURE0 + unit);
    s.textures2D[unit] = GetInt(GL_TEXTURE_BINDING_2D);
  }
  // Without this the capture itself would leave the last unit active and change the state it is
  // meant to observe.
  glActiveTexture(static_cast<GLenum>(active));
  s.program = GetInt(GL_CURRENT_PROGRAM);
  s.vertexArray = GetInt(GL_VERTEX_ARRAY_BINDING);
  s.arrayBuffer = GetInt(GL_ARRAY_BUFFER_BINDING);
  s.blend = glIsEnabled(GL_BLEND);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
  s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  s.cullFace = glIsEnabled(GL_CULL_FACE);
  s.blendFunc = {GetInt(GL_BLEND_SRC_RGB), GetInt(GL_BLEND_DST_RGB), GetInt(GL_BLEND_SRC_ALPHA),
                 GetInt(GL_BLEND_DST_ALPHA)};
  s.blendEquation = {GetInt(GL_BLEND_EQUATION_RGB), GetInt(GL_BLEND_EQUATION_ALPHA)};
  s.stencilFunc = {GetInt(GL_STENCIL_FUNC), GetInt(GL_STENCIL_REF), GetInt(GL_STENCIL_VALUE_MASK)};
  s.stencilOp = {GetInt(GL_STENCIL_FAIL), GetInt(GL_STENCIL_PASS_DEPTH_FAIL),
                 GetInt(GL_STENCIL_PASS_DEPTH_PASS)};
  s.renderbuffer = GetInt(GL_RENDERBUFFER_BINDING);
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (int i = 0; i < 4; ++i) s.colorMask[i] = mask[i] == GL_TRUE;
  GLboolean depthMask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
  s.depthMask = depthMask == GL_TRUE;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor.data());
  s.unpackAlignment = GetInt(GL_UNPACK_ALIGNMENT);
  s.packAlignment = GetInt(GL_PACK_ALIGNMENT);
  return s;
}

std::string DescribeStateChanges(const GlStateSnapshot& before, const GlStateSnapshot& after,
                                 const StateExpectations& allowed) {
  std::ostringstream out;
  auto report = [&](const char* what, const std::string& was, const std::string& now) {
    out << what << ": " << was << " -> " << now << "\n";
  };
// Expands to a bare if statement and relies on the local names before, after and report, so it is
// undefined again at the end of the function. A field used with it needs operator== and a Show
// overload.
#define QS_SAME(field, label)                                 \
  if (!(before.field == after.field)) report(label, Show(before.field), Show(after.field))

  QS_SAME(drawFramebuffer, "draw framebuffer");
  QS_SAME(readFramebuffer, "read framebuffer");
  QS_SAME(viewport, "viewport");
  // The unit is judged by where it ends: a change passes only if the new unit is listed, and with
  // an empty list every change is reported.
  if (before.activeTexture != after.activeTexture &&
      std::find(allowed.activeUnitMayBecome.begin(), allowed.activeUnitMayBecome.end(),
                after.activeTexture) == allowed.activeUnitMayBecome.end())
    report("active texture unit", Show(before.activeTexture), Show(after.activeTexture));
  for (int unit = 0; unit < kSnapshotTextureUnits; ++unit) {
    const int was = before.textures2D[unit], now = after.textures2D[unit];
    const auto& unbindable = allowed.unitsMayBecomeUnbound;
    // The allowance goes one way. On a listed unit, 5 -> 0 passes but 5 -> 7 is reported, and so
    // is 0 -> 7, because a frame may unbind there but not leave a texture of its own.
    if (was == now || (now == 0 && std::find(unbindable.begin(), unbindable.end(), unit) != unbindable.end()))
      continue;
    const std::string label = "2D texture on unit " + std::to_string(unit);
    report(label.c_str(), Show(was), Show(now));
  }
  // Program, vertex array and array buffer follow the same one-way rule: ending on 0 can be
  // allowed, ending on a different object is always reported.
  if (before.program != after.program && !(after.program == 0 && allowed.programMayBecomeZero))
    report("current program", Show(before.program), Show(after.program));
  if (before.vertexArray != after.vertexArray && !(after.vertexArray == 0 && allowed.vertexArrayMayBecomeZero))
    report("vertex array", Show(before.vertexArray), Show(after.vertexArray));
  if (before.arrayBuffer != after.arrayBuffer && !(after.arrayBuffer == 0 && allowed.arrayBufferMayBecomeZero))
    report("array buffer", Show(before.arrayBuffer), Show(after.arrayBuffer));
  QS_SAME(blend, "blend");
  QS_SAME(depthTest, "depth test");
  QS_SAME(stencilTest, "stencil test");
  QS_SAME(scissorTest, "scissor test");
  QS_SAME(cullFace, "face culling");
  QS_SAME(blendFunc, "blend function");
  QS_SAME(blendEquation, "blend equation");
  QS_SAME(stencilFunc, "stencil function");
  QS_SAME(stencilOp, "stencil operations");
  QS_SAME(renderbuffer, "renderbuffer binding");
  QS_SAME(colorMask, "colour mask");
  QS_SAME(depthMask, "depth mask");
  // The floats are compared exactly, which suits two readings of a value nobody has set in
  // between.
  if (!allowed.clearColorMayChange) QS_SAME(clearColor, "clear colour");
  QS_SAME(unpackAlignment, "unpack alignment");
  QS_SAME(packAlignment, "pack alignment");
#undef QS_SAME
  return out.str();
}

}  // namespace harness
