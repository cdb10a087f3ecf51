/*
 * Plays the host for one plug-in instance, owning its input texture and the framebuffer it draws
 * into. Create makes the instance and both targets; Render then uploads a picture, sends the clock
 * and asks for a frame. Resize replaces the targets and tells the instance, while Reload replaces
 * the instance and keeps the targets. The loader is held by reference and must outlive this
 * object.
 */
#include "PreviewHost.h"

#include <GL/glew.h>

#include <cmath>

#include "settings/Preset.h"

namespace qspreview {

std::unique_ptr<PreviewHost> PreviewHost::Create(const harness::PluginLoader& plugin, harness::Size size,
                                                 std::string* whyNot) {
  std::unique_ptr<PreviewHost> host(new PreviewHost(plugin));
  host->instance_ = harness::PluginInstance::Create(plugin, size.width, size.height, whyNot);
  if (!host->instance_ || !host->MakeTargets(size)) return nullptr;
  return host;
}

bool PreviewHost::MakeTargets(harness::Size size) {
  input_ = harness::InputTexture::Create(size.width, size.height);
  output_ = harness::HostFramebuffer::Create(size.width, size.height);
  size_ = size;
  return input_ && output_;
}

// An unchanged size returns at once, without a call to the plug-in.
bool PreviewHost::Resize(harness::Size size, std::string* whyNot) {
  if (size == size_) return true;
  if (!MakeTargets(size)) return *whyNot = "cannot make textures of " + harness::SizeText(size), false;
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(size.width), static_cast<FFUInt32>(size.height)};
  if (plugin_.Resize(instance_->Handle(), viewport) != kFFSuccess)
    return *whyNot = "the plug-in refused the size " + harness::SizeText(size), false;
  return true;
}

bool PreviewHost::Reload(std::string* whyNot) {
  // Read before the reset, since the values live in the instance.
  const auto settings = harness::CurrentSettings(*instance_);
  instance_.reset();  // deinstantiates before the new instance exists, as a host's reload does
  instance_ = harness::PluginInstance::Create(plugin_, size_.width, size_.height, whyNot);
  return instance_ && harness::ApplySettings(*instance_, settings, whyNot);
}

FFResult PreviewHost::Render(const harness::Image& input, double hostTime, float bpm) {
  input_->Upload(input);
  const double beats = hostTime * bpm / 60.0;
  plugin_.SetTime(instance_->Handle(), hostTime);
  // The bar phase runs from 0 to just under 1 over four beats: 3 s at 120 bpm is 6 beats, 2 into
  // the bar, so 0.5.
  plugin_.SetBeat(instance_->Handle(), bpm, static_cast<float>(std::fmod(beats, 4.0) / 4.0));
  output_->Bind();
  output_->Clear(0, 0, 0, 0);
  glActiveTexture(GL_TEXTURE0);
  const FFResult result = plugin_.ProcessFrame(instance_->Handle(), input_->Record(), output_->Framebuffer());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return result;
}

}  // namespace qspreview
