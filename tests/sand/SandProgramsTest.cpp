// The sand source compiles in every program the framework makes of it, as the
// shader base will compile them: standard header and parameter uniforms in
// front of the assembled text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "effects/sand/DORO_Sand.h"
#include "gl/GlContext.h"
#include "glbase/ShaderProgram.h"
#include "support/Glslang.h"

namespace {

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The texts the sand effect's programs are made of, pinned byte for byte:
// moving GLSL between the effect's source, the family's helpers and the
// framework's pieces must not change what the driver compiles. A shader
// changed on purpose puts the new values here in the same commit.
TEST(SandPrograms, AssembledTextsAreExactlyThePinnedOnes) {
  DORO_Sand sand;
  struct Case {
    const char* what;
    const std::string& text;
    std::size_t size;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"main", sand.FragmentCode(), 33599, 0x5cbd65db3cf7e7ffull},
      {"pre", sand.PreText(), 31149, 0x40ded6774aa09816ull},
      {"state", sand.StateText(), 0, Fnv1a("")},
      {"tiles", sand.TilesText(), 34678, 0x1470a5e1f4856c97ull},
  };
  for (const Case& c : cases) {
    char got[20];
    std::snprintf(got, sizeof got, "0x%016llx", static_cast<unsigned long long>(Fnv1a(c.text)));
    EXPECT_EQ(c.text.size(), c.size) << c.what;
    EXPECT_EQ(Fnv1a(c.text), c.hash) << c.what << " text hashes to " << got;
  }
}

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
  const std::string tiles = sand.AssembleFragmentCode(sand.TilesText());
  EXPECT_TRUE(testkit::GlslangAccepts(tiles, &log)) << "tiles\n" << log;
  // The variant with every fold the sand effect has (each parameter at zero,
  // the inertia low-pass in the shader, the quiet form) is valid GLSL too.
  const std::string folded = sand.AssembleFragmentCode(
      sand.FragmentCode(), "#define fxInertiaPre 0.0\n#define fxQuiet 1.0\n#define fxStill 1.0\n#define Volume_3D 0.0\n"
                           "#define Studio_3D 0.0\n#define Motion_Mode 0.0\n#define Inertia 0.0\n");
  EXPECT_TRUE(testkit::GlslangAccepts(folded, &log)) << "folded\n" << log;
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
