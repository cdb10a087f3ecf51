/*
 * Plays the host for an effect instance: Open makes the context, Resize the input and output on
 * it, and Render draws frames between two GL snapshots that StateChanges compares. Render uses
 * both textures without a check, so Resize must have succeeded first.
 */
#include "support/InProcessHost.h"

#include <gtest/gtest.h>

#include "support/PluginState.h"

namespace testkit {

bool InProcessHost::Open(std::string* why) {
  context_ = harness::GlContext::Create(why);
  return context_ != nullptr;
}

bool InProcessHost::Resize(int width, int height) {
  input_ = harness::InputTexture::Create(width, height);
  output_ = harness::HostFramebuffer::Create(width, height);
  width_ = width;
  height_ = height;
  return input_ && output_;
}

void InProcessHost::Close() {
  input_.reset();
  output_.reset();
  if (context_) {
    for (const std::string& e : context_->TakeErrors()) ADD_FAILURE() << "GL: " << e;
  }
}

harness::Image InProcessHost::Render(ffglqs::Plugin& instance, double t,
                                     const harness::PerformerMotion& motion) {
  EXPECT_TRUE(input_->Upload(harness::Performer(width_, height_, t, motion)));
  const auto& c = harness::kUnwrittenSentinel;
  // Pixels the instance does not write keep this colour in the returned image.
  output_->Clear(c[0], c[1], c[2], c[3]);
  output_->Bind();
  instance.SetHostTime(t);
  FFGLTextureStruct record = input_->Record();
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, output_->Framebuffer()};
  // Taken after the host's own upload, clear and bind, so that only what ProcessFrame changes lies
  // between the two snapshots.
  before_ = harness::GlStateSnapshot::Capture();
  EXPECT_EQ(instance.ProcessFrame(frame), kFFSuccess);
  after_ = harness::GlStateSnapshot::Capture();
  return output_->Read();
}

std::string InProcessHost::StateChanges() const {
  return harness::DescribeStateChanges(before_, after_, PluginFrameState());
}

}  // namespace testkit
