#pragma once
// Raw-GL helpers for driving the debris shaders directly: a program from
// texts, the screen quad, float textures filled from functions, targets and
// read-back. Test-only: the plug-in's own helpers are tested elsewhere.

#include <GL/glew.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace debris_test {

struct V4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// Compiles and links; 0 with the log in *log on failure.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string* log);

// The six-vertex screen quad of the plug-in (u, v, x, y, z per vertex).
class Quad {
 public:
  Quad();
  ~Quad();
  void Draw() const;

 private:
  GLuint vao_ = 0, vbo_ = 0;
};

// A texture with its framebuffer (colour attachment 0), linear, clamped.
struct Target {
  GLuint tex = 0, fbo = 0;
  int w = 0, h = 0;
  GLenum format = GL_RGBA32F;
  void Create(int width, int height, GLenum internalFormat);
  void Free();
  void Upload(const std::vector<V4>& texels);  // w*h texels, row 0 at the bottom
  std::vector<V4> Read() const;                // as float RGBA
  void Clear(V4 c);
};

using Picture = std::function<V4(float u, float v)>;

// Fills a target by sampling the function at texel centres.
void Fill(Target& t, const Picture& f);

// Checks a GLSL text with the reference validator as a 410 core fragment
// shader. Empty result: clean. Otherwise the validator's output.
std::string ValidateFragment(const char* text, const std::string& tag);

}  // namespace debris_test
