// Every assembled program text builds: offline with glslangValidator and on
// the GL driver, for effects that use every library function, with each
// optional step of the wrapper main compiled in and out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EffectGlsl.h"
#include "ShaderTestSupport.h"
#include "framework/ShaderAssembly.h"
#include "gl/GlContext.h"
#include "support/Glslang.h"
#include "support/Programs.h"

namespace {

// Calls every function of the library and every guarded built-in, reads
// every uniform it declares, and has a pre and a state function. It names the
// body's velocity, so the generic inertia is compiled out.
const char kEverythingEffect[] = R"glsl(

// Test effect: the whole library in one main.
vec4 everything( vec2 uv )
{
	vec2 P = toP( uv );
	vec4 acc = motionAt( uv ) + echoAt( 0, uv ) + echoAt( 1, uv ) + echoAt( 2, uv ) + echoAt( 7, uv )
	         + stateAt( uv ) + stateCell( uv ) + preAt( uv ) + preCell( uv ) + field( uv ) + srcPM( uv );
	acc.xy += bodyVel( uv ) + inertiaD( uv ) + fieldGrad( uv, 3 ) + toUV( P ) + rot2( PI ) * P
	        + hash22( P ) + bodyVelP( uv ) + inertiaP( uv ) + fxUV0;
	acc.xyz += hash32( P ) + srcRGB( uv ) + hex( 0x102030 )
	         + grad4( acc.x, vec3( 0.0 ), vec3( 1.0 ), vec3( 0.5 ), vec3( 0.2 ) ) + vol3D( acc.rgb, uv, 0.5 );
	acc.x += ASPECT() + PX() + TAU + hash11( P.x ) + hash21( P ) + vnoise( P ) + snoise( vec3( P, time ) )
	       + fbm2( P ) + fbm3( vec3( P, beatClock ) ) + luma( acc.rgb ) + maskAt( uv )
	       + stateDt + float( stateIter ) + echoAge.x + float( echoCount ) + preTexel.x + stateTexel.y
	       + fieldTexel.x;
	// Built-ins the assembly turns into their guarded versions, every overload.
	acc.y += pow( acc.x, 2.0 ) + pow( acc.xy, vec2( 0.5 ) ).y + pow( acc.xyz, vec3( 1.5 ) ).z + pow( acc, vec4( 3.0 ) ).w
	       + sqrt( acc.z ) + sqrt( acc.xy ).x + sqrt( acc.xyz ).y + sqrt( acc ).w
	       + log( acc.w ) + log( acc.rgb ).x + log2( acc.x ) + log2( acc.rgb ).y
	       + atan( acc.y, acc.x ) + atan( acc.z )
	       + normalize( acc.xy ).x + normalize( acc.xyz ).y + normalize( acc ).z
	       + smoothstep( 0.0, 1.0, acc.x ) + smoothstep( 0.2, 0.1, acc.xy ).y + smoothstep( 0.0, 1.0, acc.xyz ).z
	       + smoothstep( 0.0, 1.0, acc ).w + smoothstep( vec2( 0.0 ), vec2( 1.0 ), acc.xy ).x
	       + smoothstep( vec3( 0.0 ), vec3( 1.0 ), acc.xyz ).x + smoothstep( vec4( 0.0 ), vec4( 1.0 ), acc ).x;
	vec3 col = acc.rgb;
	float alpha = acc.a;
	hudOver( col, alpha, vec4( 0.1, 0.1, 0.1, 0.2 ) );
	vec4 res = over( outPM( col, alpha ), vol3DPM( srcPM( uv ), uv, 0.5 ) );
	res = over( rimTube3( uv, 0.5, vec3( 0.1 ), vec3( 0.9 ), vec3( 1.0 ), 0.5, 0.2, 0.3 ), res );
	return safePM( make3DPM( res, uv, 1.0, 0.5, 0.5 ) );
}

vec4 fxPre( vec2 uv ) { return everything( uv ); }
vec4 fxState( vec2 uv ) { return everything( uv ) * stateDt; }

void main()
{
	fragColor = everything( i_uv / maxUV ) * Amount;
}
)glsl";

// Leaves the body's movement to the framework; its identifier multi_uv
// becomes multfxUV in the main program and must still compile.
const char kPlainEffect[] = R"glsl(

vec2 multi_uv;
#ifdef FX_PRE
vec4 fxPre( vec2 uv ) { return vec4( fbm2( uv * 8.0 ) ); }
#endif
vec4 fxState( vec2 uv ) { return stateAt( uv ) * 0.5 + vec4( uv, 0.0, 1.0 ); }
#ifndef FX_STATE
vec4 fxPre( vec2 uv );
#endif

void main()
{
	multi_uv = i_uv;
	fragColor = safePM( srcPM( multi_uv / maxUV ) * preAt( multi_uv / maxUV ).a * Amount );
}
)glsl";

// Takes its argument by value and extends that copy, so the effect's names come first and the
// framework's follow.
std::vector<std::string> ParamsWith(std::vector<std::string> effectParams) {
  for (const std::string& name : shadertest::FrameworkParamNames()) effectParams.push_back(name);
  return effectParams;
}

struct Program {
  std::string what;
  std::string text;  // as the compiler sees it
};

// Main, pre and state programs with the studio 3D and motion-reveal steps in
// every combination.
std::vector<Program> AssembledVariants(const std::string& name, const std::string& source,
                                       const std::vector<std::string>& params) {
  std::vector<Program> programs;
  // Bit 0 is studio 3D and bit 1 is the motion reveal, so 0 to 3 covers each combination once.
  // With three programs per round, one effect yields twelve.
  for (int flags = 0; flags < 4; ++flags) {
    assembly::AssemblyInput in;
    in.source = source;
    in.studio3D = (flags & 1) != 0;
    in.frameworkMotion = (flags & 2) != 0;
    // Pre and state stay on in every round, since their texts would otherwise be empty and there
    // would be nothing to compile.
    in.preEnabled = true;
    in.stateEnabled = true;
    const assembly::AssembledPrograms out = assembly::AssembleEffectPrograms(in);
    // Labels the program in failure messages; flags 2, for example, gives "plain studio3D 0 motion
    // 1".
    const std::string tag = name + " studio3D " + std::to_string(flags & 1) + " motion " +
                            std::to_string((flags >> 1) & 1);
    // The text is stored with its header and parameter uniforms already in front, so the validator
    // and the driver are given the same input.
    programs.push_back({tag + " main", shadertest::CompilerText(params, out.mainText)});
    programs.push_back({tag + " pre", shadertest::CompilerText(params, out.preText)});
    programs.push_back({tag + " state", shadertest::CompilerText(params, out.stateText)});
  }
  return programs;
}

std::vector<Program> AllPrograms() {
  std::vector<Program> all = AssembledVariants("everything", kEverythingEffect, ParamsWith({"Amount"}));
  // The temporary vector lives until the loop ends, so referring to its elements is fine;
  // push_back copies each one. The total is 24 programs.
  for (Program& p : AssembledVariants("plain", kPlainEffect, ParamsWith({"Amount"}))) all.push_back(p);
  return all;
}

TEST(AssembledPrograms, PassTheOfflineValidator) {
  const std::vector<Program> programs = AllPrograms();
  std::vector<std::string> texts;
  for (const Program& p : programs) texts.push_back(p.text);
  std::string log;
  // One validator call for the whole batch is the normal path. Only after a rejection are the
  // programs checked one by one, to put a name to each that fails.
  if (testkit::GlslangAccepts(texts, &log)) return;
  // Records the failure before the single checks, so the test still fails if every program happens
  // to pass on its own.
  ADD_FAILURE() << log;
  for (const Program& p : programs) {
    EXPECT_TRUE(testkit::GlslangAccepts(p.text, &log)) << p.what << "\n" << log;
  }
}

TEST(AssembledPrograms, CompileAndLinkOnTheDriver) {
  std::string why;
  // The context has to stay alive for the whole loop, as every GL call below needs it. Without one
  // the test stops at the assertion.
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  const std::string vertex = shadertest::EffectVertexCode();
  for (const Program& p : AllPrograms()) {
    std::string log;
    const GLuint program = testkit::BuildProgram(vertex, p.text, &log);
    // An expectation rather than an assertion, so one broken program does not hide the results of
    // those after it. Deleting program 0 afterwards is harmless, since GL ignores that name.
    EXPECT_NE(program, 0u) << p.what << "\n" << log;
    glDeleteProgram(program);
    // Errors are collected inside the loop, so each is reported under the program that was just
    // built and not under a later one.
    for (const std::string& e : ctx->TakeErrors()) ADD_FAILURE() << p.what << ": " << e;
  }
}

TEST(AssembledPrograms, SandEffectProgramsBuild) {
  std::string why;
  auto ctx = harness::GlContext::Create(&why);
  ASSERT_TRUE(ctx) << why;
  assembly::AssemblyInput in;
  // Uses the shipped sand source, helpers included, where the tests above use effects written for
  // the purpose.
  in.source = assembly::WithFamilyHelpers(glsl::effects_sand_sand);
  in.studio3D = true;
  in.frameworkMotion = true;
  in.preEnabled = true;
  const assembly::AssembledPrograms out = assembly::AssembleEffectPrograms(in);
  // CompilerText declares one uniform per name in this list. A parameter that the effect reads but
  // that is missing here would be an undeclared identifier, so the list has to follow the effect's
  // parameters.
  const std::vector<std::string> params = ParamsWith({"Mode", "Progress", "Loop_Time", "Direction", "Grain",
                                                      "Density", "Wind", "Turbulence", "Spread", "Volume_3D",
                                                      "Mix"});
  // The state text is left out because the state step is not enabled here and its text is empty.
  // The pointers refer into the assembled result and avoid copying it.
  for (const std::string* text : {&out.mainText, &out.preText}) {
    const std::string full = shadertest::CompilerText(params, *text);
    std::string log;
    EXPECT_TRUE(testkit::GlslangAccepts(full, &log)) << log;
    // The same string is reused for the driver, so it is emptied first to keep validator output
    // out of the driver's message.
    log.clear();
    const GLuint program = testkit::BuildProgram(shadertest::EffectVertexCode(), full, &log);
    EXPECT_NE(program, 0u) << log;
    glDeleteProgram(program);
  }
  // Checked once after both programs, so an error here does not tell which of the two caused it.
  EXPECT_TRUE(ctx->TakeErrors().empty());
}

// The faults the assembly cannot mend surface as compile errors.
TEST(AssembledPrograms, SourceFaultsFailToCompile) {
  struct Case {
    const char* what;
    const char* source;
  };
  // In the first case the comment uses up the rename, and in the second the blank prevents it.
  // Either way the effect's main survives next to the wrapper's, and two definitions of main
  // clash. In the third, log becomes fxLog, which has no version for two components.
  const Case cases[] = {
      {"a second void main()", "// void main()\nvoid main() { fragColor = vec4( 0.0 ); }\n"},
      {"main spelled with a blank", "void main () { fragColor = vec4( 0.0 ); }\n"},
      {"log of a vec2 has no guarded overload",
       "void main() { fragColor = vec4( log( i_uv ), 0.0, 1.0 ); }\n"},
  };
  for (const Case& c : cases) {
    assembly::AssemblyInput in;
    in.source = c.source;
    // The framework's names are enough because these sources use no parameter of their own, so a
    // rejection cannot come from a missing uniform of the effect.
    const std::string text = shadertest::CompilerText(shadertest::FrameworkParamNames(),
                                                      assembly::AssembleEffectPrograms(in).mainText);
    // Only the verdict matters, so no log is requested. The validator alone decides, and the test
    // needs no GL context.
    EXPECT_FALSE(testkit::GlslangAccepts(text, nullptr)) << c.what;
  }
}

}  // namespace
