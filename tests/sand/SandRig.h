#pragma once
// Rendering the sand plug-in the way a host does, on small frames, with the
// parts of the framework that would blur a pixel comparison switched off
// (inertia; studio 3D, debris and motion reveal are off by default).
//
// The plug-in clock follows the host time (FX_DEMO_CLOCK), so every test
// chooses the time a frame sees. The switch is read once per process, on the
// first frame, so this header sets it before any test runs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "support/InProcess.h"
#include "support/PluginState.h"

namespace sandtest {

inline const bool kDemoClockSet = testkit::SetDemoClock();

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// A region given in picture fractions (u to the right, v up, as the shaders
// see it), turned into pixel rows counted from the top.
inline harness::Rect Region(double u0, double v0, double u1, double v1, int w = kWidth,
                            int h = kHeight) {
  harness::Rect r;
  r.x = static_cast<int>(u0 * w + 0.5);
  r.y = static_cast<int>((1.0 - v1) * h + 0.5);
  r.width = static_cast<int>(u1 * w + 0.5) - r.x;
  r.height = static_cast<int>((1.0 - v0) * h + 0.5) - r.y;
  return r;
}

// An opaque, gently shaded block on a transparent background; u and v as in
// Region. Straight colour varies so a wrong origin of a grain would show.
inline harness::Image Block(double u0, double v0, double u1, double v1, int w = kWidth,
                            int h = kHeight) {
  harness::Image img(w, h);
  const harness::Rect r = Region(u0, v0, u1, v1, w, h);
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      std::uint8_t* p = img.At(x, y);
      p[0] = static_cast<std::uint8_t>(120 + 100 * x / w);
      p[1] = static_cast<std::uint8_t>(60 + 120 * y / h);
      p[2] = 40;
      p[3] = 255;
    }
  }
  return img;
}

class SandHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kDemoClockSet);
    std::string why;
    context_ = harness::GlContext::Create(&why);
    ASSERT_TRUE(context_) << why;
    plugin_ = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
    ASSERT_TRUE(plugin_) << why;
    harness::FrameHostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.busyHostState = true;  // bindings the frame must not disturb
    host_ = harness::FrameHost::Create(*plugin_, options, &why);
    ASSERT_TRUE(host_) << why;
    Set("Inertia", 0.0f);
  }

  void TearDown() override {
    host_.reset();
    plugin_.reset();
    if (context_) {
      EXPECT_TRUE(context_->TakeErrors().empty());
    }
  }

  void Set(const std::string& name, float value) {
    std::string why;
    ASSERT_TRUE(host_->Instance().Set(name, value, &why)) << why;
  }
  void Set(std::initializer_list<std::pair<const char*, float>> values) {
    for (const auto& v : values) Set(v.first, v.second);
  }

  void Input(const harness::Image& picture) { ASSERT_TRUE(host_->SetInput(picture)); }

  // One frame at the given host time; checks it succeeded, left no GL error
  // and the host's GL state as it found it, and produced valid premultiplied
  // colour (every pixel written: the host clears to an invalid colour).
  harness::Image Frame(double hostTime) {
    EXPECT_EQ(host_->Render(hostTime), kFFSuccess);
    EXPECT_TRUE(context_->TakeErrors().empty());
    EXPECT_EQ(host_->StateChanges(testkit::PluginFrameState()), "");
    harness::Image out = host_->ReadOutput();
    EXPECT_EQ(harness::PremultipliedProblems(out, 1), "");
    return out;
  }

  // Lets the time-smoothed fields settle on a still picture, then renders.
  // A still picture needs few frames: the fields take it whole while they
  // warm up, and ease only small changes afterwards.
  harness::Image Settled(double hostTime = 1.0, int frames = 3) {
    for (int i = frames - 1; i > 0; --i) Frame(hostTime - i / 60.0);
    return Frame(hostTime);
  }

  std::unique_ptr<harness::GlContext> context_;  // destroyed last
  std::unique_ptr<harness::PluginLoader> plugin_;
  std::unique_ptr<harness::FrameHost> host_;
};

}  // namespace sandtest
