/*
 * Draws a texture over a checkerboard or a plain colour with a small shader program. Create builds
 * what Draw needs, and Fit works out a centred rectangle that can serve as Draw's target. A GL
 * context must be current for creation, drawing and destruction.
 */
#include "Compositor.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gl/GlProgram.h"

namespace qspreview {

namespace {

// No vertex buffer is read: ids 0, 1 and 2 put the corners at (-1,-1), (3,-1) and (-1,3), so uv
// runs from 0 to 1 across the viewport.
const char* const kVertex = R"(#version 410 core
out vec2 uv;
void main() {
  // One triangle over the viewport.
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 410 core
in vec2 uv;
out vec4 colour;
uniform sampler2D picture;
uniform vec2 uvScale;
uniform int checker;
uniform vec3 background;
void main() {
  vec3 under = background;
  if (checker != 0) {
    ivec2 cell = ivec2(gl_FragCoord.xy) / 12;
    under = ((cell.x + cell.y) & 1) == 0 ? vec3(0.8) : vec3(0.55);
  }
  vec4 p = texture(picture, uv * uvScale);
  colour = vec4(p.rgb + under * (1.0 - p.a), 1.0);
}
)";

}  // namespace

std::unique_ptr<Compositor> Compositor::Create() {
  std::unique_ptr<Compositor> c(new Compositor());
  std::string log;
  c->program_ = harness::BuildGlProgram(kVertex, kFragment, &log);
  if (!c->program_) {
    std::fprintf(stderr, "qspreview: compositor shader: %s\n", log.c_str());
    return nullptr;
  }
  c->uvScaleAt_ = glGetUniformLocation(c->program_, "uvScale");
  c->checkerAt_ = glGetUniformLocation(c->program_, "checker");
  c->colourAt_ = glGetUniformLocation(c->program_, "background");
  // A core profile needs a bound vertex array to draw, even one without attributes.
  glGenVertexArrays(1, &c->vertexArray_);
  return c;
}

Compositor::~Compositor() {
  glDeleteProgram(program_);
  glDeleteVertexArrays(1, &vertexArray_);
}

void Compositor::Draw(unsigned texture, std::array<float, 2> uvScale, const Rect& where, const Background& bg) {
  glViewport(where.x, where.y, where.width, where.height);
  // The shader has already mixed picture and backdrop, so blending would mix them with the old
  // pixels again.
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniform2f(uvScaleAt_, uvScale[0], uvScale[1]);
  glUniform1i(checkerAt_, bg.checker ? 1 : 0);
  glUniform3f(colourAt_, bg.colour[0], bg.colour[1], bg.colour[2]);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vertexArray_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

Rect Fit(int w, int h, const Rect& area) {
  if (w <= 0 || h <= 0 || area.width <= 0 || area.height <= 0) return {area.x, area.y, 0, 0};
  const double scale = std::min(static_cast<double>(area.width) / w, static_cast<double>(area.height) / h);
  // A 1280x720 picture in a 1000x1000 area scales by 0.78125 to 1000x562 and sits 219 pixels up.
  // The lower limit of 1 keeps a very thin picture from vanishing.
  const int fw = std::max(1, static_cast<int>(w * scale)), fh = std::max(1, static_cast<int>(h * scale));
  return {area.x + (area.width - fw) / 2, area.y + (area.height - fh) / 2, fw, fh};
}

}  // namespace qspreview
