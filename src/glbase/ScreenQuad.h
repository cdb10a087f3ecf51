#pragma once
// Two triangles over clip space with texture coordinates; every pass draws it.
// Also draws vertices without vertex data, for vertex shaders that make their
// positions from gl_VertexID.

#include <GL/glew.h>

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool InitQuad(bool flipped = false);
  void DrawQuad();
  // `count` vertices as triangles, with no vertex data.
  void DrawVertices(GLsizei count);
  void FreeQuad();

  GLuint VertexArrayName() const { return vao_; }
  GLuint VertexBufferName() const { return vbo_; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLuint emptyVao_ = 0;  // no arrays enabled: nothing is fetched
};
