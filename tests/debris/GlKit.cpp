/*
 * Wraps the raw GL calls that the shader tests share. BuildProgram turns two texts into a linked
 * program, Quad supplies geometry to draw with it, and Target is a texture that can be drawn into,
 * uploaded to and read back through its framebuffer. Fill evaluates a function on the CPU and
 * hands the result to Upload, while ValidateFragment runs an external validator process and needs
 * no GL. The rest needs a current context with its functions loaded, and the bindings these
 * methods set go back to 0, not to their former values.
 */
#include "debris/GlKit.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace debris_test {

namespace {

// Returns a shader the caller must delete, or 0 when compilation failed and the shader is already
// gone. A null log drops the message.
GLuint CompileStage(GLenum type, const char* text, std::string* log) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buf[4096] = {0};
    glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
    if (log) *log = buf;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* vertex, const char* fragment, std::string* log) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, log);
  if (!vs) return 0;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, log);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it together with the program, so the
  // caller has just the program to own.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buf[4096] = {0};
    glGetProgramInfoLog(p, sizeof buf - 1, nullptr, buf);
    if (log) *log = buf;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

Quad::Quad() {
  // v is 1 along the top edge (y = 1), so texture row 0 lands at the bottom.
  const float data[] = {0, 1, -1, 1, 0, 1, 1, 1, 1, 0, 0, 0, -1, -1, 0,
                        0, 0, -1, -1, 0, 1, 1, 1, 1, 0, 1, 0, 1, -1, 0};
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // A vertex is five floats, 20 bytes: u and v fill the first 8, so the position starts at byte 8.
  // Vertex shaders must take the position at location 0 and (u, v) at location 1.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Quad::~Quad() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void Quad::Draw() const {
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
}

void Target::Create(int width, int height, GLenum internalFormat) {
  w = width;
  h = height;
  format = internalFormat;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, GL_RGBA,
               internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Target::Free() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (tex) glDeleteTextures(1, &tex);
  // With both names at 0, a second Free does nothing.
  fbo = tex = 0;
}

void Target::Upload(const std::vector<V4>& texels) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::vector<V4> Target::Read() const {
  std::vector<V4> out(static_cast<size_t>(w) * h);
  // Touches the read binding alone, so a framebuffer bound for drawing stays bound.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, out.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return out;
}

void Target::Clear(V4 c) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, w, h);
  glClearColor(c.x, c.y, c.z, c.w);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Fill(Target& t, const Picture& f) {
  std::vector<V4> texels(static_cast<size_t>(t.w) * t.h);
  // Adding 0.5 hits the centres: at t.w = 4, u runs 0.125, 0.375, 0.625, 0.875.
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      texels[static_cast<size_t>(y) * t.w + x] = f((x + 0.5f) / t.w, (y + 0.5f) / t.h);
  t.Upload(texels);
}

std::string ValidateFragment(const char* text, const std::string& tag) {
  namespace fs = std::filesystem;
  // Unique per call, so suites running side by side never share a file.
  const std::string stem = "qs_debris_" + tag + "_" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  const fs::path file = dir / (stem + ".frag");
  const fs::path log = dir / (stem + ".log");
  { std::ofstream(file) << text; }
  const std::string cmd = "glslangValidator \"" + file.string() + "\" > \"" + log.string() + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(log);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before removal, because some platforms refuse to delete an open file.
  in.close();
  fs::remove(file, ec);
  fs::remove(log, ec);
  if (rc == 0) return std::string();
  // Callers take an empty result as success, so a failure that printed nothing still needs a
  // message.
  return output.empty() ? "glslangValidator failed" : output;
}

}  // namespace debris_test
