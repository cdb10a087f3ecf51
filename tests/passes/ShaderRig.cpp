/*
 * Wraps the shared rig's calls so that a failed build or uniform is reported as a non-fatal
 * expectation and the test carries on.
 */
#include "ShaderRig.h"

#include <string>

#include "GlslTexts.h"

namespace rig {

GLuint ShaderRig::Program(const char* fragment) {
  std::string log;
  const GLuint p = rig->Program(glsl::passes_pass_vertex, fragment, &log);
  // The program is returned even when this fails, so a caller may receive 0.
  EXPECT_NE(p, 0u) << log;
  return p;
}

Texture ShaderRig::Make(int width, int height, GLenum format,
                        const std::function<Texel(int, int)>& fill) {
  const Texture t = rig->Target(width, height, format);
  testkit::Fill(t, fill);
  return t;
}

void ShaderRig::Uniform(GLuint program, const char* name, float v) {
  EXPECT_TRUE(testkit::SetFloat(program, name, v)) << name;
}

void ShaderRig::Uniform(GLuint program, const char* name, float x, float y) {
  EXPECT_TRUE(testkit::SetVec2(program, name, x, y)) << name;
}

// The unit must match the one paired with the texture in Draw's inputs.
void ShaderRig::Sampler(GLuint program, const char* name, int unit) {
  EXPECT_TRUE(testkit::SetInt(program, name, unit)) << name;
}

}  // namespace rig
