/*
 * Counts the GL objects alive in the current context, describes how two counts differ, and can
 * compile and draw a number of small programs as a workload. Counting works by asking GL about
 * every name up to a limit, so it needs no record of who created what. A typical use takes a count
 * before and after some work and passes both to DescribeGrowth, whose empty result means that no
 * count changed.
 */
#include "gl/GlObjects.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace harness {

LiveGlObjects CountLiveGlObjects() {
  // Keeps the highest name seen over all calls. A later probe may be given a low name that was
  // freed, while objects with higher names are still alive.
  static GLuint limit = 0;
  GLuint probe[6] = {};
  // One fresh name of each kind shows how far the driver's numbering has got. The probes are
  // deleted again before the count so that they are not in it.
  glGenTextures(1, &probe[0]);
  glGenFramebuffers(1, &probe[1]);
  glGenBuffers(1, &probe[2]);
  glGenVertexArrays(1, &probe[3]);
  glGenQueries(1, &probe[4]);
  glGenRenderbuffers(1, &probe[5]);
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  limit = std::max({limit, probe[0], probe[1], probe[2], probe[3], probe[4], probe[5], shader});
  glDeleteTextures(1, &probe[0]);
  glDeleteFramebuffers(1, &probe[1]);
  glDeleteBuffers(1, &probe[2]);
  glDeleteVertexArrays(1, &probe[3]);
  glDeleteQueries(1, &probe[4]);
  glDeleteRenderbuffers(1, &probe[5]);
  glDeleteShader(shader);
  LiveGlObjects n;
  // Name 0 is never an object. The extra 4096 names cover objects numbered somewhat above the
  // probes. The glIs calls say true only once an object exists, so for most kinds a name that was
  // generated but never bound is not counted.
  for (GLuint name = 1; name < limit + 4096; ++name) {
    n.textures += glIsTexture(name) == GL_TRUE;
    n.framebuffers += glIsFramebuffer(name) == GL_TRUE;
    n.buffers += glIsBuffer(name) == GL_TRUE;
    n.vertexArrays += glIsVertexArray(name) == GL_TRUE;
    // Programs and shaders share one name space, so a name is one or the other and is counted
    // once.
    n.programsAndShaders += glIsProgram(name) == GL_TRUE || glIsShader(name) == GL_TRUE;
    n.queries += glIsQuery(name) == GL_TRUE;
    n.renderbuffers += glIsRenderbuffer(name) == GL_TRUE;
  }
  return n;
}

// Going from 3 to 5 textures and from 4 to 3 buffers gives "textures +2, buffers -1";
// std::to_string brings the minus sign itself.
std::string DescribeGrowth(const LiveGlObjects& from, const LiveGlObjects& to) {
  std::string out;
  auto add = [&](const char* kind, int was, int now) {
    if (was == now) return;
    if (!out.empty()) out += ", ";
    out += kind;
    out += (now > was ? " +" : " ") + std::to_string(now - was);
  };
  add("textures", from.textures, to.textures);
  add("framebuffers", from.framebuffers, to.framebuffers);
  add("buffers", from.buffers, to.buffers);
  add("vertex arrays", from.vertexArrays, to.vertexArrays);
  add("programs and shaders", from.programsAndShaders, to.programsAndShaders);
  add("queries", from.queries, to.queries);
  add("renderbuffers", from.renderbuffers, to.renderbuffers);
  return out;
}

namespace {

// Makes the corners from gl_VertexID, so no vertex buffer is needed: vertices 0 to 3 become (0,0),
// (1,0), (0,1) and (1,1), a strip that covers the viewport.
const char* const kVertex = R"(#version 410 core
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
})";

// A fragment shader of some size, made distinct by its seed so that no
// driver cache can answer one program with another's compile.
std::string FragmentSource(int seed) {
  return "#version 410 core\nout vec4 colour;\nconst float kSeed = " + std::to_string(seed) +
         ".0;\n"
         "float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233)) + kSeed) * 43758.5453); }\n"
         "void main() {\n"
         "  vec2 p = gl_FragCoord.xy;\n"
         "  vec4 sum = vec4(0.0);\n"
         "  for (int i = 0; i < 8; ++i) {\n"
         "    float h = hash(p + float(i));\n"
         "    sum += vec4(h, h * h, sqrt(h), 1.0) * (1.0 / 8.0);\n"
         "  }\n"
         "  colour = vec4(sum.rgb * sum.a, sum.a);\n"
         "}\n";
}

// Returns 0 when compiling fails, having deleted the shader; the caller then attaches nothing for
// that stage.
GLuint Compile(GLenum stage, const char* text) {
  const GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Puts back the caller's framebuffer and viewport, but leaves the program, vertex array and 2D
// texture bindings at 0. A count of 0 or less draws nothing and returns true.
bool CompileAndDrawPrograms(int programs, std::string* whyNot) {
  GLint previousFramebuffer = 0, viewport[4] = {};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLuint texture = 0, framebuffer = 0, vertexArray = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glViewport(0, 0, 16, 16);
  // A core profile refuses to draw without a vertex array bound, even one with no attributes.
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  bool ok = true;
  std::vector<GLuint> made;
  for (int i = 0; i < programs && ok; ++i) {
    const std::string fragment = FragmentSource(i);
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str());
    const GLuint program = glCreateProgram();
    if (vs) glAttachShader(program, vs);
    if (fs) glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader that is still attached is only marked for deletion and goes away with its program;
    // a name of 0 is ignored.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // Recorded before the link check, so that a program that failed to link is deleted below as
    // well.
    made.push_back(program);
    if (!linked) {
      ok = false;
      if (whyNot) *whyNot = "a stand-in program failed to link";
      break;
    }
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
  glFinish();
  // A program in use is not really deleted until it is no longer current, so it is released before
  // the loop.
  glUseProgram(0);
  for (GLuint p : made) glDeleteProgram(p);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vertexArray);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  return ok;
}

}  // namespace harness
