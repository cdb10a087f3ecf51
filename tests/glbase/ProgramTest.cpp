// Programs: sharing through the cache, release with the last user, error
// reports and the uniform location cache.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "glbase/ShaderProgram.h"
#include "host/PlugMain.h"

namespace {

// Follows shader programs from build to release. Effects with the same texts get one GL program
// from ProgramCache, which counts its users and deletes it when the last one tears down. The error
// tests capture standard output around a failing build and check the prefix of the report, with
// stubs standing in for GL calls where the failure cannot come from the source text. The rest
// covers the per-program cache of uniform locations, the sampler unit table and its compile-time
// check.
const FFGLViewportStruct kViewport{0, 0, 8, 8};

TEST(ProgramCache, InstancesInOneContextShareAndTheLastUserDeletes) {
  QS_GL_CONTEXT(ctx);
  CodeEffect a(kPassThrough), b(kPassThrough);
  ASSERT_EQ(a.GLSetup(kViewport), kFFSuccess);
  ASSERT_EQ(b.GLSetup(kViewport), kFFSuccess);
  // Kept as a plain number because the teardowns below empty the effects' own programs, while the
  // count and glIsProgram still have to be asked about this name.
  const GLuint shared = a.MainProgram().ProgramName();
  EXPECT_NE(shared, 0u);
  EXPECT_EQ(b.MainProgram().ProgramName(), shared);
  EXPECT_EQ(ProgramCache::UserCount(shared), 2);

  a.GLTeardown();
  EXPECT_EQ(ProgramCache::UserCount(shared), 1);
  EXPECT_EQ(glIsProgram(shared), GL_TRUE);

  // The survivor still renders.
  RenderTarget out;
  ASSERT_TRUE(out.CreateTarget(8, 8, GL_RGBA8));
  const GLuint tex = SolidTexture(8, 8, {255, 0, 0, 255});
  EXPECT_EQ(RenderInto(b, out, {8, 8, 8, 8, tex}), kFFSuccess);
  const std::vector<float> px = ReadTarget(out);
  EXPECT_FLOAT_EQ(px[0], 1.0f);
  EXPECT_FLOAT_EQ(px[1], 0.0f);
  EXPECT_FLOAT_EQ(px[3], 1.0f);

  b.GLTeardown();
  EXPECT_EQ(ProgramCache::UserCount(shared), 0);
  EXPECT_EQ(glIsProgram(shared), GL_FALSE);
  b.GLTeardown();  // twice is harmless
  out.FreeTarget();
  glDeleteTextures(1, &tex);
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramCache, DifferentTextsGetDifferentPrograms) {
  QS_GL_CONTEXT(ctx);
  // Both effects use the same vertex code, so a difference in the fragment text alone must be
  // enough to keep them apart.
  CodeEffect a(kPassThrough), b("void main() { fragColor = vec4(1.0); }\n");
  ASSERT_EQ(a.GLSetup(kViewport), kFFSuccess);
  ASSERT_EQ(b.GLSetup(kViewport), kFFSuccess);
  EXPECT_NE(a.MainProgram().ProgramName(), b.MainProgram().ProgramName());
  a.GLTeardown();
  b.GLTeardown();
  ExpectNoGlErrors(*ctx);
}

// At namespace scope so that the log callback, a lambda without captures, can reach it. The test
// sets it to 0 before use.
int g_logCalls = 0;

// Every report goes to the standard output with its stage prefix, once, and
// never to the host's log callback.
TEST(ProgramErrors, ReportOnStandardOutputWithTheStagePrefix) {
  QS_GL_CONTEXT(ctx);
  g_logCalls = 0;
  SetLogCallback([](const char*) { ++g_logCalls; });
  const char* goodVertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* goodFragment = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const struct {
    const char* vertex;
    const char* fragment;
    const char* prefix;
  } cases[] = {
      {goodVertex, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0) }\n",
       "Fragment Shader error: "},
      {"#version 410 core\nvoid main() { gl_Position = nothing; }\n", goodFragment,
       "Vertex Shader error: "},
      // Compiles, but there is no main to link.
      {goodVertex, "#version 410 core\nout vec4 c;\nvoid notMain() { c = vec4(1.0); }\n",
       "Fragment Shader error: "},
  };
  for (const auto& c : cases) {
    ShaderProgram program;
    // Capture starts right before the build and ends right after it, so the text holds this case's
    // report and nothing from the one before.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(program.Build(c.vertex, nullptr, c.fragment));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
    // The search starts behind the expected prefix, so a second report, from whichever stage,
    // would be found.
    EXPECT_EQ(out.find(" Shader error: ", std::strlen(c.prefix)), std::string::npos) << out;
    EXPECT_FALSE(program.IsReady());
  }
  // The callback is taken out again so that later tests do not count into g_logCalls.
  SetLogCallback(nullptr);
  EXPECT_EQ(g_logCalls, 0);
  ctx->TakeErrors();  // compile failures may show up as debug messages
  ExpectNoGlErrors(*ctx);
}

GLuint GLAPIENTRY NoShader(GLenum) { return 0; }
GLuint GLAPIENTRY NoProgram() { return 0; }

// A context that can no longer make objects (lost, out of memory) hands out
// 0 without a log; the failure must still be heard.
TEST(ProgramErrors, AnObjectTheContextCannotMakeIsReported) {
  QS_GL_CONTEXT(ctx);
  // GLEW exposes these entry points as function pointers that can be assigned, so the real ones
  // are saved here and put back after each build.
  const PFNGLCREATESHADERPROC realShader = glCreateShader;
  const PFNGLCREATEPROGRAMPROC realProgram = glCreateProgram;
  const struct {
    PFNGLCREATESHADERPROC createShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    const char* prefix;
    const char* marker;  // keeps the texts out of the program cache
  } cases[] = {
      {NoShader, realProgram, "Vertex Shader error: ", "// no shader\n"},
      {realShader, NoProgram, "Fragment Shader error: ", "// no program\n"},
  };
  for (const auto& c : cases) {
    // The marker makes each vertex text unique. If the cache already held a program for the same
    // texts, Build could hand that one out without calling the stubs.
    const std::string vertex =
        std::string("#version 410 core\n") + c.marker + "void main() { gl_Position = vec4(0.0); }\n";
    const char* fragment = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    ShaderProgram program;
    testing::internal::CaptureStdout();
    glCreateShader = c.createShader;
    glCreateProgram = c.createProgram;
    const bool built = program.Build(vertex.c_str(), nullptr, fragment);
    // Put back before the first check, so that a failed expectation cannot leave a stub in place
    // for the tests that follow.
    glCreateShader = realShader;
    glCreateProgram = realProgram;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(built);
    EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
    EXPECT_FALSE(program.IsReady());
  }
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramErrors, ABrokenEffectFailsSetupAndLeavesNothingBehind) {
  QS_GL_CONTEXT(ctx);
  CodeEffect broken("void main() { fragColor = oops; }\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(broken.GLSetup(kViewport), kFFFail);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("Fragment Shader error: ", 0), 0u) << out;
  EXPECT_FALSE(broken.MainProgram().IsReady());
  // Setup must undo its other parts as well: a failed program leaves no vertex array behind.
  EXPECT_EQ(broken.Quad().VertexArrayName(), 0u);
  // Drops GL messages raised by the failed compile before the context goes away.
  ctx->TakeErrors();
}

TEST(ProgramBuild, RefusesMissingStages) {
  ShaderProgram p;  // no GL needed: refused before any call
  EXPECT_FALSE(p.Build(nullptr, nullptr, "x"));
  EXPECT_FALSE(p.Build("", nullptr, "x"));
  EXPECT_FALSE(p.Build("x", nullptr, ""));
  EXPECT_FALSE(p.Build("x", nullptr, nullptr));
}

// A program moves with its GL objects and its share of the cache: the
// source is left empty, a program moved over another frees that one, and
// the last holder's release deletes the GL program once.
TEST(ProgramMove, HandsOverTheProgramAndItsCacheUse) {
  QS_GL_CONTEXT(ctx);
  const char* vertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* red = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n";
  const char* green = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n";
  ShaderProgram a;
  ASSERT_TRUE(a.Build(vertex, nullptr, red));
  const GLuint name = a.ProgramName();
  ASSERT_EQ(ProgramCache::UserCount(name), 1);

  ShaderProgram b(std::move(a));
  EXPECT_FALSE(a.IsReady());
  EXPECT_EQ(a.ProgramName(), 0u);
  EXPECT_TRUE(b.IsReady());
  EXPECT_EQ(b.ProgramName(), name);
  EXPECT_EQ(ProgramCache::UserCount(name), 1);
  a.FreeProgram();  // an emptied program frees nothing
  EXPECT_EQ(glIsProgram(name), GL_TRUE);

  ShaderProgram c;
  ASSERT_TRUE(c.Build(vertex, nullptr, green));
  const GLuint other = c.ProgramName();
  c = std::move(b);
  EXPECT_EQ(glIsProgram(other), GL_FALSE) << "the program moved over is freed";
  EXPECT_EQ(c.ProgramName(), name);
  EXPECT_FALSE(b.IsReady());

  c.FreeProgram();
  EXPECT_EQ(glIsProgram(name), GL_FALSE);
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramLocations, AMissingUniformIsMinusOneAndCached) {
  QS_GL_CONTEXT(ctx);
  CodeEffect e(kPassThrough);
  ASSERT_EQ(e.GLSetup(kViewport), kFFSuccess);
  ShaderProgram& p = e.MainProgram();
  // GLSetup may already have looked up locations, so the test compares with this count and not
  // with zero.
  const std::size_t before = p.CachedLocationCount();
  EXPECT_EQ(p.Location("notThere"), -1);
  // The -1 is stored like a found location: the first query adds one entry, the second finds it
  // and adds none.
  EXPECT_EQ(p.CachedLocationCount(), before + 1);
  EXPECT_EQ(p.Location("notThere"), -1);
  EXPECT_EQ(p.CachedLocationCount(), before + 1);
  EXPECT_GE(p.Location("inputTexture"), 0);
  // glUniform calls act on the program in use, and GL ignores location -1 silently. With no
  // program bound the same call would be an error.
  glUseProgram(p.ProgramName());
  p.SetFloat("notThere", 1.0f);  // does nothing, raises nothing
  glUseProgram(0);
  e.GLTeardown();
  // Locations belong to one linked program, so the cache has to be emptied when the program is
  // given up.
  EXPECT_EQ(p.CachedLocationCount(), 0u);
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramSamplers, TableUnitsStayWithTheProgramAndUnknownNamesAreListed) {
  QS_GL_CONTEXT(ctx);
  CodeEffect e(kPassThrough);
  ASSERT_EQ(e.GLSetup(kViewport), kFFSuccess);
  ShaderProgram& p = e.MainProgram();
  // The second name matches no uniform of the shader. It must end up in UnresolvedNames() without
  // keeping the first entry from being assigned.
  const SamplerUnit table[] = {{3, "inputTexture"}, {4, "inputTexure"}};
  p.AssignSamplerUnits(table);  // with no program in use
  GLint unit = -1;
  glGetUniformiv(p.ProgramName(), p.Location("inputTexture"), &unit);
  EXPECT_EQ(unit, 3);
  EXPECT_EQ(p.UnresolvedNames(), std::vector<std::string>{"inputTexure"});
  e.GLTeardown();
  ExpectNoGlErrors(*ctx);
}

// The compile-time check refuses a shared unit and a name listed twice.
constexpr SamplerUnit kDistinct[] = {{0, "a"}, {1, "b"}, {2, "ab"}};
// Units 0, 1, 0: \"a\" and \"c\" would read the same texture unit.
constexpr SamplerUnit kSharedUnit[] = {{0, "a"}, {1, "b"}, {0, "c"}};
// The units differ, but \"ab\" appears twice, so its unit would depend on which entry came last.
constexpr SamplerUnit kSharedName[] = {{0, "a"}, {1, "ab"}, {2, "ab"}};
// \"a\" and \"ab\" share their first letter and must still count as two names, so the comparison
// has to run to the end of both.
static_assert(OneUnitPerSampler(kDistinct));
static_assert(!OneUnitPerSampler(kSharedUnit));
static_assert(!OneUnitPerSampler(kSharedName));

}  // namespace
