#pragma once
// Driving frames the way a host does: the input picture lives in the
// lower-left corner of a larger texture (hardware size), the host's own
// framebuffer is bound when the frame call arrives, and host time and beat
// are sent before it. The output is read back into a CPU picture.
//
// Every object here needs the GL context it was made on to be current,
// including at destruction.

#include <array>
#include <memory>
#include <string>

#include "hosting/GlState.h"
#include "hosting/PluginInstance.h"
#include "media/Image.h"

namespace harness {

// Next power of two at or above n (at least 1): how hosts commonly size textures.
int NextPowerOfTwo(int n);

// The host's input texture: RGBA8, hardware size >= picture size, linear
// filtering, clamped; the picture occupies the lower-left corner.
class InputTexture {
 public:
  // Hardware sizes of 0 mean the next power of two. The area outside the
  // picture is filled with `padding` (premultiplied bytes).
  static std::unique_ptr<InputTexture> Create(int width, int height, int hardwareWidth = 0,
                                              int hardwareHeight = 0,
                                              std::array<std::uint8_t, 4> padding = {0, 0, 0, 0});
  ~InputTexture();
  InputTexture(const InputTexture&) = delete;
  InputTexture& operator=(const InputTexture&) = delete;

  // Uploads a premultiplied picture of exactly the picture size (top row of
  // the image at the top of the picture). False when the size differs.
  bool Upload(const Image& picture);
  FFGLTextureStruct Record() const;
  unsigned Name() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  InputTexture() = default;
  unsigned texture_ = 0;
  int width_ = 0, height_ = 0, hardwareWidth_ = 0, hardwareHeight_ = 0;
};

// The host's framebuffer: one RGBA8 colour texture.
class HostFramebuffer {
 public:
  static std::unique_ptr<HostFramebuffer> Create(int width, int height);
  ~HostFramebuffer();
  HostFramebuffer(const HostFramebuffer&) = delete;
  HostFramebuffer& operator=(const HostFramebuffer&) = delete;

  // Binds it for drawing and reading and sets the viewport to cover it.
  void Bind() const;
  // Fills it with a premultiplied colour (the host's clear before a frame).
  void Clear(float r, float g, float b, float a) const;
  // Its content, top row first. Leaves the framebuffer bindings as they were.
  Image Read() const;
  unsigned Framebuffer() const { return fbo_; }
  unsigned Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  HostFramebuffer() = default;
  unsigned fbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
};

// Reads any 2D texture of the current context through a temporary
// framebuffer (bindings restored), top row first. Float reads suit RGBA16F
// and RGBA32F targets.
Image ReadTextureRgba8(unsigned texture, int width, int height);
FloatImage ReadTextureFloat(unsigned texture, int width, int height);

// An invalid premultiplied colour (colour above alpha) that test hosts clear
// their framebuffer to, so a pixel a frame leaves unwritten fails the
// validity check instead of passing as transparent black.
constexpr std::array<float, 4> kUnwrittenSentinel{1.0f, 0.0f, 1.0f, 0.5f};

struct FrameHostOptions {
  int width = 64, height = 36;                 // picture and viewport size
  int hardwareWidth = 0, hardwareHeight = 0;   // 0: next power of two
  std::array<std::uint8_t, 4> inputPadding{0, 0, 0, 0};
  // The host clears its framebuffer to this before each frame, so a pass
  // that leaves pixels unwritten shows up.
  std::array<float, 4> clearColor = kUnwrittenSentinel;
  // Leave host objects bound around each frame (a vertex array, textures on
  // every unit), as a busy host would, so leaks and wrong restores show.
  bool busyHostState = false;
  // The texture unit the host has active when it calls the frame.
  int activeUnit = 0;
};

// One instance with its input and output, ready to render frames.
class FrameHost {
 public:
  static std::unique_ptr<FrameHost> Create(const PluginLoader& plugin, const FrameHostOptions& options,
                                           std::string* whyNot = nullptr);
  ~FrameHost();
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;

  PluginInstance& Instance() { return *instance_; }
  InputTexture& Input() { return *input_; }
  HostFramebuffer& Output() { return *output_; }
  const FrameHostOptions& Options() const { return options_; }

  bool SetInput(const Image& premultipliedPicture) { return input_->Upload(premultipliedPicture); }

  // Sends time and beat, binds the host framebuffer (cleared), calls the
  // frame and returns its status. Records the GL state around the call.
  FFResult Render(double hostTime, float bpm = 120.0f, float barPhase = 0.0f);
  // The steps of Render on their own, for callers that time them and so
  // skip the state records: time and beat; the host framebuffer cleared
  // and bound with the viewport over it (and the busy host state), the
  // options' texture unit active; the frame call itself.
  void SendTime(double hostTime, float bpm, float barPhase);
  void BindHostFramebuffer();
  FFResult ProcessFrame();
  // The last frame's state changes that `allowed` does not permit (empty
  // when none).
  std::string StateChanges(const StateExpectations& allowed) const {
    return DescribeStateChanges(before_, after_, allowed);
  }
  const GlStateSnapshot& StateBefore() const { return before_; }
  const GlStateSnapshot& StateAfter() const { return after_; }
  Image ReadOutput() const { return output_->Read(); }

 private:
  FrameHost() = default;
  FrameHostOptions options_;
  std::unique_ptr<PluginInstance> instance_;
  std::unique_ptr<InputTexture> input_;
  std::unique_ptr<HostFramebuffer> output_;
  unsigned busyVertexArray_ = 0, busyTexture_ = 0;
  GlStateSnapshot before_, after_;
};

}  // namespace harness
