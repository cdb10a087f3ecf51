#pragma once
// The preview's side of the host protocol: one instance of the plug-in, the
// input texture and the host framebuffer it draws into, sized to the area
// the window gives the effect. A new size is sent the way hosts send it
// (resize with the new viewport); reload deinstantiates and instantiates
// again, keeping the parameter values.

#include <memory>
#include <string>

#include "hosting/HostFrame.h"
#include "hosting/PluginInstance.h"
#include "settings/CommandLine.h"

namespace qspreview {

class PreviewHost {
 public:
  static std::unique_ptr<PreviewHost> Create(const harness::PluginLoader& plugin, harness::Size size,
                                             std::string* whyNot);
  harness::PluginInstance& Instance() { return *instance_; }
  harness::Size Size() const { return size_; }
  const harness::InputTexture& Input() const { return *input_; }
  const harness::HostFramebuffer& Output() const { return *output_; }

  // New textures of the new size, then the resize call with the new viewport.
  bool Resize(harness::Size size, std::string* whyNot);
  bool Reload(std::string* whyNot);

  // Uploads the picture (premultiplied, of Size()), sends time and beat,
  // and calls the frame with the host framebuffer bound and cleared.
  FFResult Render(const harness::Image& input, double hostTime, float bpm);

 private:
  PreviewHost(const harness::PluginLoader& plugin) : plugin_(plugin) {}
  bool MakeTargets(harness::Size size);
  const harness::PluginLoader& plugin_;
  harness::Size size_;
  std::unique_ptr<harness::PluginInstance> instance_;
  std::unique_ptr<harness::InputTexture> input_;
  std::unique_ptr<harness::HostFramebuffer> output_;
};

}  // namespace qspreview
