// The sand source compiles in every program the framework makes of it, as the
// shader base will compile them: standard header and parameter uniforms in
// front of the assembled text.
#include <gtest/gtest.h>

#include <string>

#include "GlContext.h"
#include "effects/sand/DORO_Sand.h"
#include "glbase/ShaderProgram.h"
#include "support/Glslang.h"

namespace {

TEST(SandPrograms, MainAndPreTextsPassTheReferenceCompiler) {
  DORO_Sand sand;
  const std::string main = sand.AssembleFragmentCode(sand.FragmentCode());
  const std::string pre = sand.AssembleFragmentCode(sand.PreText());
  // All 26 parameters reach the shaders as float uniforms.
  for (const auto& p : sand.Params()) {
    EXPECT_NE(main.find("uniform float " + p->Name() + ";"), std::string::npos) << p->Name();
  }
  std::string log;
  EXPECT_TRUE(testkit::GlslangAccepts(main, &log)) << "main\n" << log;
  EXPECT_TRUE(testkit::GlslangAccepts(pre, &log)) << "pre\n" << log;
}

TEST(SandPrograms, MainAndPreProgramsLinkOnTheDriver) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  DORO_Sand sand;
  ShaderProgram main, pre;
  EXPECT_TRUE(main.Build(sand.VertexCode(), sand.AssembleFragmentCode(sand.FragmentCode())));
  EXPECT_TRUE(pre.Build(sand.VertexCode(), sand.AssembleFragmentCode(sand.PreText())));
  // The pre program computes the release map itself; the main program reads it.
  EXPECT_NE(pre.Location("maskField"), -1);
  EXPECT_NE(main.Location("preTex"), -1);
  main.FreeProgram();
  pre.FreeProgram();
  EXPECT_TRUE(ctx->TakeErrors().empty());
}

}  // namespace
