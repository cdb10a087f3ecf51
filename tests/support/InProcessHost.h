#pragma once
// A host in the test process: a context, the moving performer uploaded into
// an input texture, and frames of an instance into a framebuffer with the GL
// state captured around each.

#include <memory>
#include <string>

#include "gl/GlContext.h"
#include "glbase/Plugin.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"

namespace testkit {

class InProcessHost {
 public:
  // The context; false, with the reason, when it cannot be made.
  bool Open(std::string* why);
  // The input texture and the framebuffer, both of this size.
  bool Resize(int width, int height);
  // Frees the textures and reports every GL error the context still holds
  // as a test failure. The instances' GL goes first.
  void Close();

  // One frame of the performer at host time t, into the cleared framebuffer.
  harness::Image Render(ffglqs::Plugin& instance, double t,
                        const harness::PerformerMotion& motion = {});
  // What the last frame changed of the GL state beyond what a plug-in
  // frame may.
  std::string StateChanges() const;

  harness::GlContext& Context() { return *context_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  std::unique_ptr<harness::GlContext> context_;  // destroyed last
  std::unique_ptr<harness::InputTexture> input_;
  std::unique_ptr<harness::HostFramebuffer> output_;
  int width_ = 0, height_ = 0;
  harness::GlStateSnapshot before_, after_;
};

}  // namespace testkit
