#pragma once
// The one-input shader plug-in: the header gains the input texture, the
// vertex stage scales texture coordinates to the used part of the input.

#include "glbase/Plugin.h"

namespace ffglqs {

class Effect : public Plugin {
 public:
  explicit Effect(bool supportTopLeftTextureOrientation = false);

  // Draws the main program over the input; failure without an input.
  FFResult DrawFrame(const ProcessOpenGLStruct& frame) override;
};

// The used part of a texture: (width / hardware width, height / hardware height).
void MaxUV(const FFGLTextureStruct& texture, float& u, float& v);

}  // namespace ffglqs
