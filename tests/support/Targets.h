#pragma once
// Textures with framebuffers for driving shaders from the CPU: made by the
// plug-in's own RenderTarget (linear filtering, clamped to the edge), filled
// from the CPU, drawn into with the plug-in's ScreenQuad and read back as
// floats. Rows run from the bottom, as the GL stores them.

#include <GL/glew.h>

#include <array>
#include <functional>
#include <vector>

#include "glbase/RenderTarget.h"
#include "glbase/ScreenQuad.h"
#include "glbase/MultiTargetFramebuffer.h"
#include "support/Texel.h"

namespace testkit {

// A target of the given size and internal format (RGBA8 or a float
// format); a target that cannot be made is a test failure. The caller frees
// it (RenderTarget::FreeTarget).
RenderTarget MakeTarget(int width, int height, GLenum format = GL_RGBA32F);

// Samples with nearest instead of linear filtering.
void SampleNearest(const RenderTarget& target);

// Texels row by row from the bottom; missing ones are zero.
void Upload(const RenderTarget& target, const std::vector<Texel>& texels);
// Every texel from fill(x, y).
void Fill(const RenderTarget& target, const std::function<Texel(int x, int y)>& fill);
void Clear(const RenderTarget& target, Texel colour);

// Every texel as float RGBA, row by row from the bottom. Leaves the read
// framebuffer binding as it was.
std::vector<Texel> Read(const RenderTarget& target);

// A plain RGBA8 texture (no framebuffer) of one colour, nearest filtering.
// The caller deletes it.
GLuint SolidTexture(int width, int height, std::array<unsigned char, 4> rgba);

// A rig's target as tests hand it around: copied freely, owned and freed by
// the rig that made it.
class TargetView {
 public:
  TargetView() = default;
  TargetView(const RenderTarget& target) : target_(&target) {}  // NOLINT: a view of it
  operator const RenderTarget&() const { return *target_; }
  const RenderTarget* get() const { return target_; }
  GLuint TextureName() const { return target_->TextureName(); }
  GLuint FramebufferName() const { return target_->FramebufferName(); }
  GLuint Width() const { return target_->Width(); }
  GLuint Height() const { return target_->Height(); }

 private:
  const RenderTarget* target_ = nullptr;
};

// A texture on a texture unit for a draw.
struct Input {
  Input() = default;
  Input(int u, const RenderTarget* t) : unit(u), texture(t) {}
  Input(int u, const TargetView* v) : unit(u), texture(v->get()) {}
  int unit = 0;
  const RenderTarget* texture = nullptr;
};

// Draws the quad over the whole target with the program in use and the
// inputs bound on their units; afterwards the units and the framebuffer are
// unbound and unit 0 is active.
void Draw(ScreenQuad& quad, const RenderTarget& target, const std::vector<Input>& inputs);
// The same into both targets of a two-output framebuffer.
void Draw(ScreenQuad& quad, const MultiTargetFramebuffer& target, const std::vector<Input>& inputs);

}  // namespace testkit
