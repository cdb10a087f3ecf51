#pragma once
// A texture a pass reads but does not own (the host's input, a target of
// another stage): its name, its texture's size and the part of it the
// picture fills. A view is copied freely; the texture's owner frees it.

#include <GL/glew.h>

struct TextureView {
  GLuint name = 0;
  int width = 0, height = 0;          // the texture's size
  float usedU = 1.0f, usedV = 1.0f;  // the part the picture fills (maxUV)
};
