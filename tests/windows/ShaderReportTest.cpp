// A shader that fails to compile is reported on the Windows debugger output
// and, identically, on the standard output.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "gl/GlContext.h"
#include "glbase/ShaderProgram.h"

namespace {

const char kVertex[] =
    "#version 410 core\nlayout(location = 0) in vec4 p;\nvoid main() { gl_Position = p; }\n";
const char kFragment[] =
    "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
const char kBroken[] = "#version 410 core\nvoid main() { this is not glsl }\n";

TEST(WindowsShaderReport, GoesToTheDebuggerAndTheStandardOutput) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* prefix;
  };
  const Case cases[] = {{kVertex, kBroken, "Fragment Shader error: "},
                        {kBroken, kFragment, "Vertex Shader error: "}};
  for (const Case& c : cases) {
    std::vector<std::string> debugger;
    ShaderProgram program;
    ::testing::internal::CaptureStdout();
    bool built = true;
    {
      wintest::DebuggerListener listener(&debugger);
      built = program.Build(c.vertex, nullptr, c.fragment);
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    program.FreeProgram();
    // The compiler's messages also arrive as debug output; no GL call failed.
    for (const auto& e : ctx->TakeErrors()) EXPECT_EQ(e.rfind("glGetError", 0), std::string::npos) << e;
    EXPECT_FALSE(built) << c.prefix;
    // The report, then a line end of its own, on the debugger output...
    ASSERT_EQ(debugger.size(), 2u) << c.prefix;
    EXPECT_EQ(debugger[0].rfind(c.prefix, 0), 0u) << debugger[0];
    EXPECT_GT(debugger[0].size(), std::string(c.prefix).size()) << "the compiler's log follows";
    EXPECT_EQ(debugger[1], "\n");
    // ...and the same text as one line on the standard output.
    EXPECT_EQ(out, debugger[0] + "\n");
  }
}

}  // namespace
