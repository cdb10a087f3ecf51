#pragma once
// The two-input shader plug-in: a destination and a source picture, each
// with its own used-part scale, and a mix amount.

#include "glbase/Plugin.h"

namespace ffglqs {

class Mixer : public Plugin {
 public:
  explicit Mixer(bool supportTopLeftTextureOrientation = false);

  // Binds the destination on unit 0 and the source on unit 1; failure
  // without two inputs.
  FFResult DrawFrame(const ProcessOpenGLStruct& frame) override;
};

}  // namespace ffglqs
