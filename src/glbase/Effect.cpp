/*
 * Supplies the shader plumbing for a plug-in with one input and draws it as a single quad. The
 * constructor registers the declarations and vertex stage that the draw relies on: DrawFrame fills
 * the inputTexture and maxUV uniforms named in those texts, so the names must stay in step.
 */
#include "glbase/Effect.h"

#include <GL/glew.h>

#include "glbase/ScopedBindings.h"

namespace ffglqs {
namespace {

const char kEffectHeader[] = "\n\t\tin vec2 i_uv;\n\t\tuniform sampler2D inputTexture;\n\t";

const char kEffectVertexCode[] =
    "\n\t\t#version 410 core\n\t\tuniform vec2 maxUV;\n\n\t\tlayout( location = 0 ) in vec4 "
    "vPosition;\n\t\tlayout( location = 1 ) in vec2 vUV;\n\n\t\tout vec2 i_uv;\n\n\t\tvoid "
    "main()\n\t\t{\n\t\t\tgl_Position = vPosition;\n\t\t\ti_uv = vUV * maxUV;\n\t\t}\n\t";

}  // namespace

Effect::Effect(bool supportTopLeftTextureOrientation) : Plugin(supportTopLeftTextureOrientation) {
  SetMinInputs(1);
  SetMaxInputs(1);
  AppendToFragmentHeader(kEffectHeader);
  SetVertexCode(kEffectVertexCode);
}

// An image 1920 wide in a texture 2048 wide gives u = 0.9375, which keeps sampling off the unused
// columns.
void MaxUV(const FFGLTextureStruct& texture, float& u, float& v) {
  // A record with no allocated size would divide by zero; the whole texture
  // is then the best guess.
  u = texture.HardwareWidth ? static_cast<float>(texture.Width) / static_cast<float>(texture.HardwareWidth)
                            : 1.0f;
  v = texture.HardwareHeight
          ? static_cast<float>(texture.Height) / static_cast<float>(texture.HardwareHeight)
          : 1.0f;
}

FFResult Effect::DrawFrame(const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < 1 || !frame.inputTextures || !frame.inputTextures[0]) {
    return kFFFail;
  }
  const FFGLTextureStruct& input = *frame.inputTextures[0];
  ShaderProgram& program = MainProgram();
  // These scope objects unwind in reverse order, so the texture binding ends before the unit it
  // was made on.
  ScopedProgramUse use(program.ProgramName());
  ScopedTextureUnit unit(0);
  ffglex::ScopedTextureBinding bind(GL_TEXTURE_2D, input.Handle);
  // A sampler uniform takes the texture unit's number, not the texture handle.
  program.SetInt("inputTexture", 0);
  float u = 1.0f, v = 1.0f;
  MaxUV(input, u, v);
  program.SetVec2("maxUV", u, v);
  Quad().DrawQuad();
  return kFFSuccess;
}

}  // namespace ffglqs
