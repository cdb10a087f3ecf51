#pragma once
// The cheapest effect a host could run: one copy shader that draws the
// input picture into the bound framebuffer over the current viewport. The
// benchmark sets the plug-in's frame time against it, so the ratio says what
// the effect costs over merely passing a layer through the same host path.
//
// Behaves like a well-mannered plug-in: it binds its program, vertex array
// and the input on unit 0, draws two triangles, and unbinds all three.

#include <memory>
#include <string>

#include "ffgl/FFGLTypes.h"

namespace harness {

class PassThroughReference {
 public:
  // Needs a current GL 4.1 core context; null with a reason on failure.
  static std::unique_ptr<PassThroughReference> Create(std::string* whyNot = nullptr);
  // The context it was made in must be current.
  ~PassThroughReference();
  PassThroughReference(const PassThroughReference&) = delete;
  PassThroughReference& operator=(const PassThroughReference&) = delete;

  // Copies the visible part of the input (0..maxUV of the texture) to the
  // bound framebuffer's current viewport.
  void Draw(const FFGLTextureStruct& input) const;

 private:
  PassThroughReference() = default;
  unsigned program_ = 0, vertexArray_ = 0, buffer_ = 0;
  int inputLocation_ = -1, maxUvLocation_ = -1;
};

}  // namespace harness
