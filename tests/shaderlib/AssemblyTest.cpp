// The effect-program assembly as text: renames, defines, piece order and the
// safe-math rewrite. No GL here; ShaderCompileTest checks that the texts build.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectGlsl.h"
#include "GlslTexts.h"
#include "framework/ShaderAssembly.h"

namespace {

using assembly::AssembledPrograms;
using assembly::AssemblyInput;

// The search resumes one character after each match rather than past its end, so overlapping
// occurrences count separately. No match gives 0.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Switches every optional step on, so the main, pre and state texts are all filled. Generic
// inertia is missing from the inputs because the assembly works it out from the source text
// itself.
AssembledPrograms AssembleAll(const std::string& source) {
  AssemblyInput in;
  in.source = source;
  in.studio3D = true;
  in.frameworkMotion = true;
  in.preEnabled = true;
  in.stateEnabled = true;
  return assembly::AssembleEffectPrograms(in);
}

// Literal texts that mark where the pieces of an assembled text begin or end.
constexpr char kLibraryEnd[] = "\treturn vec2( d.x * ASPECT(), d.y ) * Inertia;\n}\n";
// The leading line break is part of the marker. EffectPart cuts where the marker starts, so this
// break is not counted as the effect's text and the expected strings end with the source's own
// last line.
constexpr char kWrapperMain[] = "\n// ---------------------------------------------------------------- QorFX wrapper main";
constexpr char kPreMain[] = "\n// Pre main:";
constexpr char kStateMain[] = "\n// State main:";

// The effect's part of an assembled text: between the end of the common
// library and the start of the given main.
std::string EffectPart(const std::string& text, const char* mainStart) {
  // The first library end and the last main marker are taken, which gives the widest span between
  // them. If the effect's own text happened to contain a marker line, it would still fall inside
  // the part.
  const std::size_t begin = text.find(kLibraryEnd);
  const std::size_t end = text.rfind(mainStart);
  // A visible placeholder instead of an empty string makes a lost marker show up as a failed
  // comparison, even for an effect whose expected part would be empty.
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "<missing>";
  const std::size_t from = begin + std::string(kLibraryEnd).size();
  return text.substr(from, end - from);
}

// Each text found once, in the order given; a description of the first
// that is missing, repeated or out of order.
std::string OrderProblems(const std::string& text, const std::vector<std::string>& pieces) {
  // Holds the start of the previous piece. Only starts are compared, so a piece may begin inside
  // the one before it, as long as it begins later.
  std::size_t last = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t at = text.find(pieces[i]);
    if (at == std::string::npos) return "missing: " + pieces[i];
    // A repeat is reported before order is looked at, because with two copies the order would
    // depend on which copy the search met first.
    if (text.find(pieces[i], at + 1) != std::string::npos) return "more than once: " + pieces[i];
    // The first piece has no predecessor and may sit at offset 0, which equals the initial value
    // of last, so it is exempt from the comparison.
    if (i > 0 && at <= last) return "out of order: " + pieces[i];
    last = at;
  }
  // Success is the empty string, so callers compare with "" and a failure prints the description
  // of the offending piece.
  return "";
}

// Names neither the body's velocity nor inertia, so generic inertia stays on. It has exactly one
// main and one read of i_uv, which makes both renames easy to see in the result, and the
// lower-case uv arguments must come through unchanged.
const char kPlainSource[] =
    "\n\nvec4 fxPre( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
    "vec4 fxState( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
    "void main()\n{\n\tfragColor = srcPM( i_uv / maxUV );\n}\n";

// The library line every program contains, as written and as rewritten.
constexpr char kLibraryCall[] = "return smoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) )";
// Starting both spellings at "return" keeps the original from being found inside the rewritten
// line, so its absence can be tested with a plain search.
constexpr char kLibraryCallRewritten[] = "return fxSmoothstep( Luma_Key - 0.04, Luma_Key + 0.04, luma( s ) )";
// A line of the safe-math block, which calls the real built-in.
constexpr char kSafeMathLine[] = "float fxPow( float x, float y ) { return pow( max( x, 1e-30 ), y ); }";

TEST(ShaderAssembly, MainProgramIsDefinesPreludeSafeMathThenRewrittenLibraryEffectAndWrapper) {
  const AssembledPrograms out = AssembleAll(kPlainSource);
  // Searching backwards from position 0 can only match at offset 0, so this asks whether the text
  // starts with the defines, without scanning the rest.
  EXPECT_EQ(out.mainText.rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n", 0),
            0u);
  // The safe-math line is expected with its raw pow call. If the rewrite also covered that block,
  // fxPow would call itself, and GLSL forbids recursion.
  EXPECT_EQ(OrderProblems(out.mainText, {"-- QorFX main program\n", "-- QorFX safe math\n", kSafeMathLine,
                                         "-- QorFX common\n", kLibraryCallRewritten, "-- QorFX studio 3D\n",
                                         "-- end of QorFX common\n", kLibraryEnd, "void fxMainQor()",
                                         kWrapperMain, "\tfxUV = i_uv;\n"}),
            "");
  EXPECT_EQ(out.mainText.find(kLibraryCall), std::string::npos) << "the library is rewritten";
  EXPECT_EQ(EffectPart(out.mainText, kWrapperMain),
            "\n\nvec4 fxPre( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
            "vec4 fxState( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
            "void fxMainQor()\n{\n\tfragColor = srcPM( fxUV / maxUV );\n}\n");
  EXPECT_TRUE(out.genericInertia);

  // The pieces that follow another carry their own leading line break.
  for (const char* piece : {glsl::shaders_prelude_main, glsl::shaders_safemath, glsl::shaders_common,
                            glsl::shaders_studio3d, glsl::shaders_physics, glsl::shaders_main_wrapper,
                            glsl::shaders_main_pre, glsl::shaders_main_state}) {
    // Without the break, a piece could be glued to the last line of the one before it. After a
    // line comment its first line would be swallowed, and a preprocessor directive has to begin on
    // its own line.
    EXPECT_EQ(piece[0], '\n') << piece;
  }
  // Everything after the safe-math block is fully rewritten: a second pass
  // changes nothing.
  const std::size_t tail = out.mainText.find("-- QorFX common\n");
  // Has to stop the test here: substr with npos as its start would throw.
  ASSERT_NE(tail, std::string::npos);
  // The second pass starts at the common library because the safe-math block before it calls the
  // real built-ins and would be changed. After that point a name such as fxPow is skipped, since
  // its pow follows an identifier character.
  EXPECT_EQ(assembly::RewriteSafeMath(out.mainText.substr(tail)), out.mainText.substr(tail));
}

TEST(ShaderAssembly, PreAndStateProgramsKeepTheUndisplacedSourceAndTheirOwnPreludes) {
  const AssembledPrograms out = AssembleAll(kPlainSource);
  // These programs end in a main of their own, so the effect's main gives up its name here too,
  // but to a different one than in the main program. The read of i_uv stays as written.
  const std::string unused =
      "\n\nvec4 fxPre( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
      "vec4 fxState( vec2 uv ) { return vec4( uv, 0.0, 1.0 ); }\n"
      "void fxUnusedMainQor()\n{\n\tfragColor = srcPM( i_uv / maxUV );\n}\n";
  struct Case {
    // Refers to the strings inside the assembled result, which therefore has to outlive the table.
    const std::string& text;
    const char* define;
    const char* prelude;
    const char* main;
  };
  const Case cases[] = {{out.preText, "#define FX_PRE 1\n", "-- QorFX pre pass\n", kPreMain},
                        {out.stateText, "#define FX_STATE 1\n", "-- QorFX state pass\n", kStateMain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.define);
    EXPECT_EQ(c.text.rfind(c.define, 0), 0u);
    EXPECT_EQ(OrderProblems(c.text, {c.prelude, "-- QorFX safe math\n", kSafeMathLine, "-- QorFX common\n",
                                     kLibraryCallRewritten, "-- end of QorFX common\n", "void fxUnusedMainQor()",
                                     c.main}),
              "");
    EXPECT_EQ(EffectPart(c.text, c.main), unused);
    EXPECT_EQ(c.text.find("FX_GENERIC_INERTIA"), std::string::npos);
    // The renamed unused main does not match this search, because "Unused" stands between "fx" and
    // "MainQor".
    EXPECT_EQ(c.text.find("fxMainQor"), std::string::npos);
    EXPECT_EQ(c.text.find("inertiaField"), std::string::npos);
  }
}

TEST(ShaderAssembly, PreAndStateTextsAreEmptyUnlessEnabled) {
  struct Case {
    bool pre, state;
  };
  // Both flags on at once is already covered by the tests that use AssembleAll.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    AssemblyInput in;
    in.source = kPlainSource;
    in.preEnabled = c.pre;
    in.stateEnabled = c.state;
    const AssembledPrograms out = assembly::AssembleEffectPrograms(in);
    EXPECT_FALSE(out.mainText.empty());
    // The source defines fxPre and fxState in every case, so it is the flag and not the presence
    // of the function that decides whether a text is produced.
    EXPECT_EQ(out.preText.empty(), !c.pre);
    EXPECT_EQ(out.stateText.empty(), !c.state);
  }
}

TEST(ShaderAssembly, DefinesFollowTheFlags) {
  struct Case {
    const char* source;
    bool studio3D, motion;
    const char* defines;
  };
  const Case cases[] = {
      {"void main() {}", false, false,
       "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n"},
      {"void main() {}", true, false,
       "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"},
      {"void main() {}", false, true,
       "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n"},
      // "inertia" only in a comment still switches the generic inertia off.
      {"// no inertia here\nvoid main() {}", true, true,
       "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"},
  };
  for (const Case& c : cases) {
    AssemblyInput in;
    in.source = c.source;
    in.studio3D = c.studio3D;
    in.frameworkMotion = c.motion;
    const std::string text = assembly::AssembleEffectPrograms(in).mainText;
    // The three defines take 77 characters, so the 90 printed on failure show the whole block and
    // the start of what follows.
    EXPECT_EQ(text.rfind(c.defines, 0), 0u) << text.substr(0, 90);
  }
  // With only the middle argument true, the 1 has to land on the second define, which pins the
  // argument order: generic inertia, studio 3D, motion.
  EXPECT_EQ(assembly::DefinesText(false, true, false),
            "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n");
}

TEST(ShaderAssembly, GenericInertiaIsOffWheneverTheSourceNamesTheBodyOrInertia) {
  struct Case {
    const char* source;
    bool generic;
  };
  // Detection is a plain substring search: bodyVelP counts through bodyVel, inertiaD and
  // inertiaField through inertia, and comments count like code. An empty source names neither, so
  // it is generic.
  const Case cases[] = {
      {"void main() { fragColor = srcPM( i_uv ); }", true},
      {"vec2 v = bodyVelP( P );", false},
      {"vec2 d = inertiaD( uv );", false},
      {"texture( inertiaField, uv )", false},
      {"// follows the inertia of the body", false},
      {"/* bodyVel */", false},
      // Case-sensitive: the Inertia parameter alone does not count.
      {"float k = Inertia * 2.0;", true},
      {"vec2 BodyVel;", true},
      {"", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assembly::DetectGenericInertia(c.source), c.generic) << c.source;
    // All four flags are off, which shows that the reported value comes from the source alone and
    // agrees with the detector called directly.
    EXPECT_EQ(assembly::AssembleEffectPrograms({c.source, false, false, false, false}).genericInertia,
              c.generic)
        << c.source;
  }
}

TEST(ShaderAssembly, OnlyTheFirstMainIsRenamed) {
  const std::string source =
      "// void main() is where it starts\nvoid main()\n{\n\tfragColor = vec4( 0.0 );\n}\n";
  const AssembledPrograms out = AssembleAll(source);
  const std::string effect = EffectPart(out.mainText, kWrapperMain);
  // The search knows nothing of comments, so the mention in the first line uses up the single
  // rename and the real main keeps its name.
  EXPECT_EQ(effect, "// void fxMainQor() is where it starts\nvoid main()\n{\n\tfragColor = vec4( 0.0 );\n}\n");
  EXPECT_EQ(EffectPart(out.preText, kPreMain),
            "// void fxUnusedMainQor() is where it starts\nvoid main()\n{\n\tfragColor = vec4( 0.0 );\n}\n");
  // Spelled differently, nothing is renamed: the effect's main stays a main.
  const AssembledPrograms spaced = AssembleAll("void main ()\n{\n}\n");
  // Including the opening brace looks for a definition, so a mere call of fxMainQor elsewhere in
  // the text would not count.
  EXPECT_EQ(spaced.mainText.find("fxMainQor()\n{"), std::string::npos);
  // One is the effect's own, left alone because of the blank before its parenthesis, and the other
  // belongs to the wrapper.
  EXPECT_EQ(Count(spaced.mainText, "void main"), 2u);
}

TEST(ShaderAssembly, EveryIuvOfTheEffectReadsFxUvInTheMainProgramOnly) {
  const std::string source =
      "vec2 multi_uv;\nvoid main()\n{\n\tmulti_uv = i_uv; // i_uv, i_uvi_uv\n"
      "\tfragColor = srcPM( multi_uv / maxUV );\n}\n";
  const AssembledPrograms out = AssembleAll(source);
  // The replacement ignores identifier borders: multi_uv is "mult" followed by i_uv and becomes
  // multfxUV. Declaration and uses change alike, so the code stays consistent.
  EXPECT_EQ(EffectPart(out.mainText, kWrapperMain),
            "vec2 multfxUV;\nvoid fxMainQor()\n{\n\tmultfxUV = fxUV; // fxUV, fxUVfxUV\n"
            "\tfragColor = srcPM( multfxUV / maxUV );\n}\n");
  const std::string unused =
      "vec2 multi_uv;\nvoid fxUnusedMainQor()\n{\n\tmulti_uv = i_uv; // i_uv, i_uvi_uv\n"
      "\tfragColor = srcPM( multi_uv / maxUV );\n}\n";
  EXPECT_EQ(EffectPart(out.preText, kPreMain), unused);
  EXPECT_EQ(EffectPart(out.stateText, kStateMain), unused);
  // The wrapper main keeps reading the real i_uv.
  EXPECT_NE(out.mainText.rfind("fxUV = i_uv;"), std::string::npos);
  // The scan resumes after the inserted text, so a replacement never feeds
  // the next one.
  EXPECT_EQ(assembly::ReplaceAll("i_i_uvuv", "i_uv", "i_uvi_uv"), "i_i_uvi_uvuv");
}

TEST(SafeMathRewrite, RewritesCallsAndLeavesEverythingElse) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A name is rewritten only if no identifier character or dot stands before it and an opening
  // parenthesis follows, with at most blanks and tabs between. So inversesqrt and v.pow stay, sqrt
  // (y) keeps its blank, and a line break before the parenthesis prevents the rewrite.
  const Case cases[] = {
      {"pow(x, 2.0) + sqrt (y) + inversesqrt(z) + log2(w) + log(v)",
       "fxPow(x, 2.0) + fxSqrt (y) + inversesqrt(z) + fxLog2(w) + fxLog(v)"},
      {"smoothstep(a, b, x) * normalize(n) + atan(y, x)",
       "fxSmoothstep(a, b, x) * fxNormalize(n) + fxAtan(y, x)"},
      // Not calls of the built-in.
      {"fxPow(a, b) + mypow(a, b) + v.pow(a) + _pow(a) + power(a) + pow2(a)",
       "fxPow(a, b) + mypow(a, b) + v.pow(a) + _pow(a) + power(a) + pow2(a)"},
      {"float pow;\nx = pow\n(a, b);", "float pow;\nx = pow\n(a, b);"},
      {"sqrt", "sqrt"},
      {"sqrt  ", "sqrt  "},
      {"float sqrt2 = 1.41421356;", "float sqrt2 = 1.41421356;"},
      // Start of text, after '(' or '-', blanks and tabs before the parenthesis.
      {"pow(a, b)", "fxPow(a, b)"},
      {"(pow(a, b))", "(fxPow(a, b))"},
      {"-pow(a, b)", "-fxPow(a, b)"},
      {"x=pow \t (a, b)", "x=fxPow \t (a, b)"},
      {"sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
      {"atan2(y, x)", "atan2(y, x)"},
      // log2 written across a line break is left alone by both log rules.
      {"log2\n(x)", "log2\n(x)"},
      {"log2(log(x))", "fxLog2(fxLog(x))"},
      // Comments are text like any other.
      {"// pow(x, y) is fine here", "// fxPow(x, y) is fine here"},
      {"/* normalize( v ) */", "/* fxNormalize( v ) */"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(assembly::RewriteSafeMath(c.in), c.out) << c.in;
}

TEST(ShaderAssembly, SandEffectAssemblesWithEveryFrameworkStepAndAPreProgram) {
  AssemblyInput in;
  // The helpers are added before assembly, so they count as effect source: they are renamed,
  // rewritten and searched for inertia names along with the effect.
  in.source = assembly::WithFamilyHelpers(glsl::effects_sand_sand);
  in.studio3D = true;
  in.frameworkMotion = true;
  in.preEnabled = true;
  const AssembledPrograms out = assembly::AssembleEffectPrograms(in);
  EXPECT_TRUE(out.genericInertia);
  EXPECT_EQ(out.mainText.rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n", 0),
            0u);
  EXPECT_FALSE(out.preText.empty());
  // The state flag is never set above, so this also relies on its default being off.
  EXPECT_TRUE(out.stateText.empty());
}

}  // namespace
