#pragma once
// The input-less shader plug-in: the main program alone draws the picture.

#include "glbase/Plugin.h"

namespace ffglqs {

class Source : public Plugin {
 public:
  explicit Source(bool supportTopLeftTextureOrientation = false);
};

}  // namespace ffglqs
