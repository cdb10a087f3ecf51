/*
 * Draws the input picture over the current viewport with one textured quad, as a minimal frame to
 * time against. Create builds the program and the vertex data once, and Draw uses them each frame.
 * The object owns those GL names and its destructor deletes them.
 */
#include "bench/PassThroughReference.h"

#include <GL/glew.h>

#include "gl/GlProgram.h"

namespace harness {

namespace {

const char* const kVertexShader = R"(#version 410 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
out vec2 uv;
void main() {
  gl_Position = vec4(position, 0.0, 1.0);
  uv = texCoord;
}
)";

// Scaling by maxUV keeps the lookup within the picture when the texture is larger than it.
const char* const kFragmentShader = R"(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
void main() {
  fragColor = texture(inputTexture, uv * maxUV);
}
)";

// Two triangles over the viewport: position xy, texture coordinate uv.
const float kQuad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1,
                       -1, -1, 0, 0, 1, 1,  1, 1, -1, 1, 0, 1};

}  // namespace

std::unique_ptr<PassThroughReference> PassThroughReference::Create(std::string* whyNot) {
  auto fail = [&](const std::string& why) {
    if (whyNot) *whyNot = "pass-through reference: " + why;
    return std::unique_ptr<PassThroughReference>();
  };
  std::string log;
  // The constructor is private, so std::make_unique cannot be used here. If the build fails, the
  // destructor still runs with names of 0, which GL's delete calls ignore.
  std::unique_ptr<PassThroughReference> self(new PassThroughReference());
  self->program_ = BuildGlProgram(kVertexShader, kFragmentShader, &log);
  if (!self->program_) return fail(log);
  self->inputLocation_ = glGetUniformLocation(self->program_, "inputTexture");
  self->maxUvLocation_ = glGetUniformLocation(self->program_, "maxUV");

  // The caller's bindings are read here and put back at the end, so that Create does not disturb
  // the state around it.
  GLint previousArray = 0, previousBuffer = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
  glGenVertexArrays(1, &self->vertexArray_);
  glGenBuffers(1, &self->buffer_);
  glBindVertexArray(self->vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, self->buffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Each vertex is four floats, position first; the texture coordinate starts two floats in.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glBindVertexArray(static_cast<GLuint>(previousArray));
  glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previousBuffer));
  return self;
}

PassThroughReference::~PassThroughReference() {
  glDeleteBuffers(1, &buffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

void PassThroughReference::Draw(const FFGLTextureStruct& input) const {
  // A picture 1280 wide in a texture 2048 wide gives 0.625. A hardware size of 0 would divide by
  // zero, so it counts as a full texture.
  const float maxU = input.HardwareWidth ? float(input.Width) / float(input.HardwareWidth) : 1.0f;
  const float maxV = input.HardwareHeight ? float(input.Height) / float(input.HardwareHeight) : 1.0f;
  glUseProgram(program_);
  // Uniform calls act on the program in use, so glUseProgram has to come first.
  glUniform1i(inputLocation_, 0);
  glUniform2f(maxUvLocation_, maxU, maxV);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // Bindings are reset to 0, not to what they were before the call.
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

}  // namespace harness
