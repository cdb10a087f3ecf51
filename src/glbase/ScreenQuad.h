#pragma once
// Two triangles over clip space with texture coordinates; every pass draws it.

#include <GL/glew.h>

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool InitQuad(bool flipped = false);
  void DrawQuad();
  void FreeQuad();

  GLuint VertexArrayName() const { return vao_; }
  GLuint VertexBufferName() const { return vbo_; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
};
