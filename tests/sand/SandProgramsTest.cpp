// The sand source compiles in every program the framework makes of it, as the
// shader base will compile them: standard header and parameter uniforms in
// front of the assembled text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GlContext.h"
#include "effects/sand/DORO_Sand.h"
#include "glbase/ShaderProgram.h"

namespace {

// Runs the reference compiler on one fragment text; empty when it compiles.
std::string ValidatorErrors(const std::string& text, const std::string& stem) {
  namespace fs = std::filesystem;
  const std::string unique =
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  const fs::path dir = fs::temp_directory_path();
  const fs::path file = dir / ("qs_sand_" + stem + "_" + unique + ".frag");
  const fs::path log = dir / ("qs_sand_" + stem + "_" + unique + ".log");
  { std::ofstream(file) << text; }
  const std::string cmd = "glslangValidator \"" + file.string() + "\" > \"" + log.string() + "\" 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(log);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  fs::remove(log);
  return rc == 0 ? std::string() : (out.empty() ? "validator failed" : out);
}

TEST(SandPrograms, MainAndPreTextsPassTheReferenceCompiler) {
  DORO_Sand sand;
  const std::string main = sand.AssembleFragmentCode(sand.FragmentCode());
  const std::string pre = sand.AssembleFragmentCode(sand.PreText());
  // All 26 parameters reach the shaders as float uniforms.
  for (const auto& p : sand.Params()) {
    EXPECT_NE(main.find("uniform float " + p->Name() + ";"), std::string::npos) << p->Name();
  }
  EXPECT_EQ(ValidatorErrors(main, "main"), "");
  EXPECT_EQ(ValidatorErrors(pre, "pre"), "");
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
