// The state snapshot sees what it claims to see, and the comparison reports
// exactly the changes its expectations do not allow.

#include <GL/glew.h>

#include "HarnessTestSupport.h"
#include "hosting/GlState.h"
#include "support/PluginState.h"

using namespace harness;

// One baseline snapshot is taken after the bindings below are made. Each case then changes one
// piece of state, is compared with that baseline twice (strictly, then with the plug-in frame's
// allowances) and is undone by hand, so a leftover from one case would be reported as a change in
// the next.
TEST(GlStateSnapshot, CapturesTheStateAndAllowsOnlyWhatIsExpected) {
  std::string why;
  auto ctx = GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  GLuint tex[2], vao = 0;
  glGenTextures(2, tex);
  glGenVertexArrays(1, &vao);
  // Both units hold a real texture in the baseline, so that binding 0 to either counts as a
  // change.
  for (GLenum unit : {GL_TEXTURE5, GL_TEXTURE20}) {
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, tex[0]);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao);
  glViewport(1, 2, 30, 40);
  const GlStateSnapshot before = GlStateSnapshot::Capture();
  EXPECT_EQ(before.textures2D[5], static_cast<int>(tex[0]));
  EXPECT_EQ(before.activeTexture, 0);  // capturing leaves the active unit alone
  // Asks GL itself, since the snapshot only tells what was recorded, as an index (0) and not as
  // the GL_TEXTURE0 enum.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_EQ(before.viewport, (std::array<int, 4>{1, 2, 30, 40}));
  EXPECT_EQ(before.vertexArray, static_cast<int>(vao));
  EXPECT_EQ(DescribeStateChanges(before, GlStateSnapshot::Capture()), "");

  struct Case {
    const char* what;
    // A lambda without captures converts to this plain function pointer; the second texture is a
    // local, so it has to be passed in as `other`.
    void (*change)(GLuint other);
    // Null means the strict comparison stays silent, as it does for the clear colour, whose change
    // is allowed by default.
    const char* reportedUnchanged;  // what the strict comparison says
    bool allowedForPluginFrame;
  };
  const Case cases[] = {
      // A frame hands the host back the unit it had active, whichever.
      {"end on unit 1", [](GLuint) { glActiveTexture(GL_TEXTURE1); }, "active texture unit: 0 -> 1", false},
      {"end on unit 3", [](GLuint) { glActiveTexture(GL_TEXTURE3); }, "active texture unit: 0 -> 3", false},
      {"unbind unit 5",
       [](GLuint) {
         glActiveTexture(GL_TEXTURE5);
         glBindTexture(GL_TEXTURE_2D, 0);
         glActiveTexture(GL_TEXTURE0);
       },
       "2D texture on unit 5", true},
      // The plug-in never binds unit 20, so it has no business clearing it.
      {"unbind unit 20",
       [](GLuint) {
         glActiveTexture(GL_TEXTURE20);
         glBindTexture(GL_TEXTURE_2D, 0);
         glActiveTexture(GL_TEXTURE0);
       },
       "2D texture on unit 20", false},
      {"rebind unit 5",
       [](GLuint other) {
         // The allowance for unit 5 covers a texture replaced by 0, not one replaced by another
         // texture.
         glActiveTexture(GL_TEXTURE5);
         glBindTexture(GL_TEXTURE_2D, other);
         glActiveTexture(GL_TEXTURE0);
       },
       "2D texture on unit 5", false},
      {"unbind vertex array", [](GLuint) { glBindVertexArray(0); }, "vertex array", true},
      {"clear colour", [](GLuint) { glClearColor(0.5f, 0, 0, 1); }, nullptr, true},
      {"scissor", [](GLuint) { glEnable(GL_SCISSOR_TEST); }, "scissor test: off -> on", false},
      {"colour mask", [](GLuint) { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); }, "colour mask", false},
      {"blend function", [](GLuint) { glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }, "blend function", false},
      {"viewport", [](GLuint) { glViewport(0, 0, 8, 8); }, "viewport: (1, 2, 30, 40) -> (0, 0, 8, 8)", false},
  };
  for (const Case& c : cases) {
    c.change(tex[1]);
    const GlStateSnapshot after = GlStateSnapshot::Capture();
    const std::string strict = DescribeStateChanges(before, after);
    if (c.reportedUnchanged) {
      EXPECT_NE(strict.find(c.reportedUnchanged), std::string::npos) << c.what << ": " << strict;
    } else {
      EXPECT_EQ(strict, "") << c.what;
    }
    EXPECT_EQ(DescribeStateChanges(before, after, testkit::PluginFrameState()).empty(),
              c.allowedForPluginFrame)
        << c.what;
    // Put everything back for the next case.
    for (GLenum unit : {GL_TEXTURE5, GL_TEXTURE20}) {
      glActiveTexture(unit);
      glBindTexture(GL_TEXTURE_2D, tex[0]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The blend factors a new context starts with, which the baseline holds. The clear colour is
    // not put back: the check below ignores it, and the last comparison needs the difference.
    glBlendFunc(GL_ONE, GL_ZERO);
    glViewport(1, 2, 30, 40);
    // Stops the test at the case whose change was not fully undone, before it can be blamed on a
    // later one.
    ASSERT_EQ(DescribeStateChanges(before, GlStateSnapshot::Capture()), "") << "after " << c.what;
  }
  // The clear colour case left (0.5, 0, 0, 1) behind, so turning off this one allowance must make
  // the same pair of states differ.
  StateExpectations strictClear;
  strictClear.clearColorMayChange = false;
  EXPECT_NE(DescribeStateChanges(before, GlStateSnapshot::Capture(), strictClear).find("clear colour"),
            std::string::npos);

  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glDeleteTextures(2, tex);
  EXPECT_TRUE(ctx->TakeErrors().empty());
}
