#pragma once
// The checker's host: one instance, an input texture and a host framebuffer
// a little larger than the viewport, the GL state set to what a host
// promises before every call, and every call watched: GL errors, the state
// it leaves, the pixels it writes inside and outside the viewport.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Check.h"
#include "gl/GlContext.h"
#include "hosting/GlState.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Image.h"
#include "media/ImageChecks.h"

namespace qscheck {

// A GL context for the checks; the hosts made while it lives take its errors.
std::unique_ptr<harness::GlContext> MakeContext(std::string* why);

// What a group checks with: the plug-in, loaded and initialised, and for a
// group that draws the GL context, made before the plug-in is initialised.
struct GroupPlugin {
  std::unique_ptr<harness::PluginLoader> plugin;
  std::unique_ptr<harness::GlContext> context;
};
// Null plug-in when either cannot be had: the group's first check has then
// failed with the reason.
GroupPlugin OpenGroup(const CheckSettings& settings, const char* firstCheck, bool withContext,
                      ChildReport* report);

// The hygiene and output checks, judged over every call a group watches.
struct Tally {
  struct Entry {
    int failures = 0;
    Verdict verdict = Verdict::kPass;
    std::string reason;  // the first failure's, or the first warning's
    std::vector<FrameShot> frames;
    void Fail(const std::string& why);
    void Warn(const std::string& why);
  };
  Entry errors, state, outside, premultiplied, written;
  int calls = 0, frames = 0;
  std::string reportDir;  // where marked frames go; empty: none

  void Report(ChildReport* report) const;
};

struct FrameOptions {
  bool sendTime = true;
  int viewportX = 0, viewportY = 0;  // the viewport's corner in the host framebuffer
  bool padded = true;                // power-of-two texture with coloured padding, else exactly the picture
  const harness::Image* picture = nullptr;  // default: the performer at the frame's time
};

struct FrameOutcome {
  FFResult status = kFFFail;
  harness::Image input, viewport;  // the picture sent and the viewport's pixels, top row first
};

class CheckHost {
 public:
  // Instantiates with viewport (0, 0, width, height), the host framebuffer
  // bound as a host has it. Null with a reason when the plug-in refuses.
  static std::unique_ptr<CheckHost> Create(const harness::PluginLoader& plugin, int width, int height,
                                           std::string* why, Tally* tally = nullptr, ChildReport* report = nullptr);
  ~CheckHost();

  FFInstanceID Handle() const { return instance_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Time and beat (unless options say not), then the frame call, watched.
  FrameOutcome Frame(double hostTime, const FrameOptions& options);
  // Any other plug-in call, watched as a frame call is.
  FFResult Watch(const std::string& what, const std::function<FFResult()>& call);
  // Sends a new viewport size (code 23) and sizes the host's side to match.
  FFResult Resize(int width, int height);
  // Deinstantiates now; the destructor does it otherwise.
  FFResult Release();
  // Forgets GL errors recorded so far.
  void DrainErrors();
  // The check the tally's failures are filed under in frame names.
  void SetCheck(const std::string& check) { check_ = check; }

 private:
  CheckHost() = default;
  void PrepareTarget(int x, int y, bool padded);
  void ResetHostState() const;
  std::string SaveMarked(const harness::Image& full, const std::vector<std::array<int, 2>>& bad, const char* kind);

  const harness::PluginLoader* plugin_ = nullptr;
  FFInstanceID instance_ = nullptr;
  int width_ = 0, height_ = 0;
  int targetW_ = 0, targetH_ = 0, viewportX_ = 0, viewportY_ = 0;
  bool padded_ = true;
  std::unique_ptr<harness::InputTexture> input_;
  std::unique_ptr<harness::HostFramebuffer> target_;
  Tally* tally_ = nullptr;
  ChildReport* report_ = nullptr;
  std::string check_;
};

// Saves a picture (premultiplied) for the report, over a checkerboard and
// scaled to a visible size; the file's name relative to the report folder,
// or empty without one.
std::string SaveShot(const std::string& reportDir, const std::string& name, const harness::Image& premultiplied);

}  // namespace qscheck
