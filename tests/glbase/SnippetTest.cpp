// The library snippets a shader plug-in can include: each assembles into
// valid GLSL and lands in identifier order whatever order it was asked in.

#include <gtest/gtest.h>

#include "support/Glslang.h"
#include "glbase/Source.h"

namespace {

struct WithSnippets : ffglqs::Source {
  WithSnippets() {
    IncludeSnippet(ffglqs::kSnippetSimplex);
    IncludeSnippet(ffglqs::kSnippetMap);
    IncludeSnippet(ffglqs::kSnippetRandom);
  }
};

TEST(Snippets, AssembleInOrderAndPassTheReferenceCompiler) {
  WithSnippets plugin;
  const std::string text = plugin.AssembleFragmentCode(
      "void main() { fragColor = vec4( random(), map( 0.5, 0.0, 1.0 ), fractal_noise( vec3( 1.0 ) ), "
      "1.0 ); }\n");
  const auto random = text.find("float random( uvec2 p )");
  const auto map = text.find("float map( float t");
  const auto simplex = text.find("float simplex3d( vec3 p )");
  ASSERT_NE(random, std::string::npos);
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(simplex, std::string::npos);
  EXPECT_LT(random, map);
  EXPECT_LT(map, simplex);
  std::string log;
  EXPECT_TRUE(testkit::GlslangAccepts(text, &log)) << log;
}

}  // namespace
