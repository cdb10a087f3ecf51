// Frames driven through the stand-in plug-in: the picture sits in the
// lower-left of a larger texture, comes back the right way up, and the state
// and validity checks catch each kind of misbehaviour.

#include <GL/glew.h>

#include "HarnessTestSupport.h"
#include "hosting/HostFrame.h"
#include "media/Fixtures.h"
#include "media/ImageChecks.h"
#include "support/PluginState.h"

using namespace harness;
using harness_test::FakeHostTest;

namespace {

// Top half red, bottom half blue, left column green: orientation shows.
Image Marked(int w, int h) {
  Image img = SolidColor(w, h, 0.0, 0.0, 1.0, 1.0);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) img.At(x, y)[0] = 255, img.At(x, y)[2] = 0;
  for (int y = 0; y < h; ++y) img.At(0, y)[0] = 0, img.At(0, y)[1] = 255, img.At(0, y)[2] = 0;
  return img;
}

}  // namespace

TEST_F(FakeHostTest, PictureInALargerTextureComesBackUnchangedAndUpright) {
  FrameHostOptions options;
  options.width = 40;
  options.height = 24;
  options.inputPadding = {255, 0, 255, 255};  // padding must never show
  std::string why;
  auto host = FrameHost::Create(*plugin, options, &why);
  ASSERT_TRUE(host) << why;
  const FFGLTextureStruct record = host->Input().Record();
  EXPECT_EQ(record.HardwareWidth, 64u);
  EXPECT_EQ(record.HardwareHeight, 32u);

  const Image picture = Marked(40, 24);
  ASSERT_TRUE(host->SetInput(picture));
  ASSERT_EQ(host->Render(0.0), kFFSuccess);
  const Image out = host->ReadOutput();
  EXPECT_EQ(MaxDifference(out, picture), 0.0);
  EXPECT_EQ(out.Pixel(20, 0).r, 1.0);        // top row is red
  EXPECT_EQ(out.AtGl(20, 0)[2], 255);        // GL's bottom row is blue
  EXPECT_EQ(out.Pixel(0, 12).g, 1.0);        // left column green
  EXPECT_FALSE(host->SetInput(Image(41, 24)));  // wrong size refused

  ASSERT_TRUE(host->Instance().Set("Gain", 0.5f));
  ASSERT_EQ(host->Render(1.0 / 60), kFFSuccess);
  EXPECT_NEAR(Mean(host->ReadOutput()).a, 0.5, 0.01);
  EXPECT_EQ(host->StateChanges(testkit::PluginFrameState()), "");
}

TEST_F(FakeHostTest, ExplicitHardwareSizeIsHonoured) {
  FrameHostOptions options;
  options.width = 1280;
  options.height = 720;
  options.hardwareWidth = 2048;
  options.hardwareHeight = 1024;
  auto host = FrameHost::Create(*plugin, options);
  ASSERT_TRUE(host);
  const FFGLTextureStruct record = host->Input().Record();
  EXPECT_EQ(record.Width, 1280u);
  EXPECT_EQ(record.Height, 720u);
  EXPECT_EQ(record.HardwareWidth, 2048u);
  EXPECT_EQ(record.HardwareHeight, 1024u);
  EXPECT_NE(record.Handle, 0u);
}

TEST_F(FakeHostTest, StateAndValidityChecksCatchEachFault) {
  struct Case {
    const char* fault;
    const char* expectedChange;  // null: the frame is clean
    bool invalidPixels;
  };
  const Case cases[] = {
      {"None", nullptr, false},
      {"Leave Blend", "blend: off -> on", false},
      {"Leave Texture", "2D texture on unit 3", false},
      {"Leave Viewport", "viewport", false},
      {"Leave Framebuffer", "draw framebuffer", false},
      {"Invalid Colour", nullptr, true},
  };
  for (bool busy : {false, true}) {
    for (const Case& c : cases) {
      FrameHostOptions options;
      options.width = 32;
      options.height = 18;
      options.busyHostState = busy;
      auto host = FrameHost::Create(*plugin, options);
      ASSERT_TRUE(host);
      ASSERT_TRUE(host->Instance().Set("Fault_Mode", c.fault));
      ASSERT_TRUE(host->SetInput(Performer(32, 18, 0.0)));
      ASSERT_EQ(host->Render(0.0), kFFSuccess);
      const std::string changes = host->StateChanges(testkit::PluginFrameState());
      if (c.expectedChange) {
        EXPECT_NE(changes.find(c.expectedChange), std::string::npos) << c.fault << ": " << changes;
      } else {
        EXPECT_EQ(changes, "") << c.fault;
      }
      // The active unit is never among the allowances: a frame hands back
      // the one the host had.
      if (!c.expectedChange) {
        EXPECT_EQ(host->StateChanges(StateExpectations::Unchanged()).find("active texture unit"),
                  std::string::npos);
      }
      const std::string problems = PremultipliedProblems(host->ReadOutput());
      EXPECT_EQ(problems.empty(), !c.invalidPixels) << c.fault << ": " << problems;
      glDisable(GL_BLEND);
      glViewport(0, 0, 32, 18);
    }
  }
}
