/*
 * Provides the plug-in bases for two inputs and for none. Mixer binds both pictures, gives each
 * its own coordinate scale and draws one quad; Source only sets up its inputs, header and vertex
 * stage.
 */
#include <GL/glew.h>

#include "glbase/Effect.h"
#include "glbase/Mixer.h"
#include "glbase/ScopedBindings.h"
#include "glbase/Source.h"

namespace ffglqs {
namespace {

const char kMixerHeader[] =
    "\n\t\tin vec2 i_uv_dest;\n\t\tin vec2 i_uv_src;\n\t\tuniform sampler2D textureDest;\n\t\tuniform "
    "sampler2D textureSrc;\n\t";

// Two coordinate outputs are needed because the pictures may fill different fractions of their
// textures.
const char kMixerVertexCode[] =
    "\n\t\t#version 410 core\n\t\tuniform vec2 maxUVDest;\n\t\tuniform vec2 maxUVSrc;\n\n\t\tlayout( "
    "location = 0 ) in vec4 vPosition;\n\t\tlayout( location = 1 ) in vec2 vUV;\n\n\t\tout vec2 "
    "i_uv_dest;\n\t\tout vec2 i_uv_src;\n\n\t\tvoid main()\n\t\t{\n\t\t\tgl_Position = "
    "vPosition;\n\t\t\ti_uv_dest = vUV * maxUVDest;\n\t\t\ti_uv_src = vUV * maxUVSrc;\n\t\t}\n\t";

const char kSourceVertexCode[] =
    "\n\t\t#version 410 core\n\n\t\tlayout( location = 0 ) in vec4 vPosition;\n\t\tlayout( location "
    "= 1 ) in vec2 vUV;\n\n\t\tout vec2 i_uv;\n\n\t\tvoid main()\n\t\t{\n\t\t\tgl_Position = "
    "vPosition;\n\t\t\ti_uv = vUV;\n\t\t}\n\t";

}  // namespace

Mixer::Mixer(bool supportTopLeftTextureOrientation) : Plugin(supportTopLeftTextureOrientation) {
  SetMinInputs(2);
  SetMaxInputs(2);
  AppendToFragmentHeader(kMixerHeader);
  SetVertexCode(kMixerVertexCode);
  AppendParam(ParamRange::Create("mixVal", 0.5f, {0.0f, 1.0f}));
}

FFResult Mixer::DrawFrame(const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < 2 || !frame.inputTextures || !frame.inputTextures[0] ||
      !frame.inputTextures[1]) {
    return kFFFail;
  }
  const FFGLTextureStruct& dest = *frame.inputTextures[0];
  const FFGLTextureStruct& src = *frame.inputTextures[1];
  ShaderProgram& program = MainProgram();
  ScopedProgramUse use(program.ProgramName());
  float u = 1.0f, v = 1.0f;
  {
    // The source is bound without a scope object because its binding must outlast this block and
    // still be there for the draw.
    ScopedTextureUnit unit(1);
    glBindTexture(GL_TEXTURE_2D, src.Handle);
  }
  ScopedTextureUnit unit(0);
  ffglex::ScopedTextureBinding bind(GL_TEXTURE_2D, dest.Handle);
  program.SetInt("textureDest", 0);
  program.SetInt("textureSrc", 1);
  MaxUV(dest, u, v);
  program.SetVec2("maxUVDest", u, v);
  // u and v are reused, so the destination's scale has to be uploaded before this call overwrites
  // it.
  MaxUV(src, u, v);
  program.SetVec2("maxUVSrc", u, v);
  Quad().DrawQuad();
  // Ended by hand while unit 0 is still active; after the switch to unit 1 it would unbind there
  // instead. The source's plain binding is then cleared on its own unit.
  bind.EndScope();
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  return kFFSuccess;
}

Source::Source(bool supportTopLeftTextureOrientation) : Plugin(supportTopLeftTextureOrientation) {
  SetMinInputs(0);
  SetMaxInputs(0);
  AppendToFragmentHeader("\n\t\tin vec2 i_uv;\n\t");
  SetVertexCode(kSourceVertexCode);
}

}  // namespace ffglqs
