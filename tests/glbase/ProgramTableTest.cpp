// Program tables: what the table builds when, variants in an array, the
// failed-once latch of a lazily built program, and release.

#include <gtest/gtest.h>

#include <string>

#include "GlTestSupport.h"
#include "glbase/GlslDefines.h"
#include "glbase/ProgramTable.h"

namespace {

struct Owner {
  ShaderProgram always;
  ShaderProgram wanted;
  ShaderProgram lazy;
  ShaderProgram shades[3];
  bool lazyFailed = false;
};

// What the rows read: whether the wanted row is, and which programs do not
// compile.
struct Choices {
  bool want = false;
  bool lazyBroken = false;
  int brokenShade = -1;
};

const char kVertex[] = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
const char kFragment[] =
    "#version 410 core\nuniform sampler2D picture;\nout vec4 colour;\n"
    "void main() { colour = texture(picture, vec2(0.5)) * SHADE; }\n";

ProgramSource Shade(bool broken, int shade) {
  // A broken text names no SHADE: the build fails.
  return {kVertex, kFragment,
          broken ? std::string() : glsl_text::DefineLine("SHADE", std::to_string(shade) + ".0")};
}
ProgramSource Plain(const Choices*, int) { return Shade(false, 9); }
ProgramSource Wanted(const Choices*, int) { return Shade(false, 8); }
ProgramSource Lazy(const Choices* c, int) { return Shade(c->lazyBroken, 7); }
ProgramSource Shades(const Choices* c, int v) { return Shade(v == c->brokenShade, v + 1); }
bool Want(const Choices* c) { return c->want; }

constexpr SamplerUnit kUnits[] = {{3, "picture"}};

const ProgramRow<Owner, Choices> kRows[] = {
    {"always", ProgramIn<&Owner::always>, Plain, kUnits},
    {"shades", ProgramIn<&Owner::shades>, Shades, kUnits, nullptr, nullptr, 3},
    {"wanted", ProgramIn<&Owner::wanted>, Wanted, kUnits, Want},
    {"lazy", ProgramIn<&Owner::lazy>, Lazy, kUnits, nullptr, &Owner::lazyFailed},
};
constexpr ProgramTable<Owner, Choices> kTable(kRows);

GLint SamplerUnitOf(const ShaderProgram& p) {
  GLint unit = -1;
  glGetUniformiv(p.ProgramName(), glGetUniformLocation(p.ProgramName(), "picture"), &unit);
  return unit;
}

TEST(ProgramTable, BuildsTheWantedRowsAndEveryVariantWithTheirUnits) {
  QS_GL_CONTEXT(ctx);
  for (bool want : {false, true}) {
    SCOPED_TRACE(want);
    Owner o;
    Choices c;
    c.want = want;
    ASSERT_TRUE(kTable.Build(o, &c));
    EXPECT_TRUE(o.always.IsReady());
    EXPECT_EQ(o.wanted.IsReady(), want);
    EXPECT_FALSE(o.lazy.IsReady());  // left to its first use
    for (const ShaderProgram& s : o.shades) {
      ASSERT_TRUE(s.IsReady());
      EXPECT_EQ(SamplerUnitOf(s), 3);
    }
    // Each variant is built from its own source.
    EXPECT_NE(o.shades[0].ProgramName(), o.shades[1].ProgramName());
    EXPECT_NE(o.shades[1].ProgramName(), o.shades[2].ProgramName());
    int visited = 0;
    kTable.ForEach(static_cast<const Owner&>(o),
                   [&](const auto&, int, const ShaderProgram&) { ++visited; });
    EXPECT_EQ(visited, 6);
    kTable.Release(o);
  }
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramTable, BuildStopsAtTheFirstFailureAndReleaseFreesEverything) {
  QS_GL_CONTEXT(ctx);
  Owner o;
  Choices c;
  c.want = true;
  c.brokenShade = 1;
  EXPECT_FALSE(kTable.Build(o, &c));
  ctx->TakeErrors();  // the broken text's compile errors
  EXPECT_TRUE(o.shades[0].IsReady());
  EXPECT_FALSE(o.shades[1].IsReady());
  EXPECT_FALSE(o.shades[2].IsReady());
  EXPECT_FALSE(o.wanted.IsReady());  // after the failure
  kTable.Release(o);
  kTable.ForEach(o, [](const auto& row, int v, const ShaderProgram& p) {
    EXPECT_FALSE(p.IsReady()) << row.name << " " << v;
  });
  ExpectNoGlErrors(*ctx);
}

TEST(ProgramTable, ALazyProgramsFailureLastsUntilRelease) {
  QS_GL_CONTEXT(ctx);
  Owner o;
  Choices c;
  c.lazyBroken = true;
  EXPECT_FALSE(kTable.Ensure(o, &c, o.lazy));
  ctx->TakeErrors();  // the broken text's compile errors
  EXPECT_TRUE(o.lazyFailed);
  c.lazyBroken = false;
  EXPECT_FALSE(kTable.Ensure(o, &c, o.lazy));  // not tried again
  EXPECT_FALSE(o.lazy.IsReady());
  kTable.Release(o);
  EXPECT_FALSE(o.lazyFailed);
  EXPECT_TRUE(kTable.Ensure(o, &c, o.lazy));
  EXPECT_EQ(SamplerUnitOf(o.lazy), 3);
  const GLuint built = o.lazy.ProgramName();
  EXPECT_TRUE(kTable.Ensure(o, &c, o.lazy));  // ready: kept
  EXPECT_EQ(o.lazy.ProgramName(), built);
  kTable.Release(o);
  EXPECT_FALSE(o.lazy.IsReady());
  ExpectNoGlErrors(*ctx);
}

}  // namespace
