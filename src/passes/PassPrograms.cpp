#include "passes/PassPrograms.h"

#include "GlslTexts.h"
#include "framework/FXBase.h"

namespace passes {

const char* const kInertiaFS = glsl::passes_inertia;

namespace {

bool BuildPass(ShaderProgram& program, const char* fragment) {
  return program.Build(glsl::passes_pass_vertex, nullptr, fragment);
}

// Pre and state programs are prepared like the main program: the standard
// header and parameter uniforms in front, the effect vertex shader.
bool BuildEffectPass(FXBase& fx, ShaderProgram& program, const std::string& text) {
  return program.Build(fx.VertexCode(), fx.AssembleFragmentCode(text));
}

bool EnsureLazy(ShaderProgram& program, bool& failed, const char* fragment) {
  if (program.IsReady()) return true;
  if (failed) return false;
  if (!BuildPass(program, fragment)) {
    program.FreeProgram();
    failed = true;
    return false;
  }
  return true;
}

}  // namespace

bool PassPrograms::Build(FXBase& fx) {
  const FXSettings& s = fx.Settings();
  return BuildPass(mask, glsl::passes_mask) &&                                       //
         BuildPass(blur, glsl::passes_blur) &&                                       //
         (!s.motionEnabled || BuildPass(motion, glsl::passes_motion)) &&             //
         (!s.stateEnabled || BuildEffectPass(fx, state, fx.StateText())) &&          //
         (!s.preEnabled || BuildEffectPass(fx, pre, fx.PreText())) &&                //
         (s.historyCount <= 0 || BuildPass(history, glsl::passes_input_copy)) &&     //
         BuildPass(physics, glsl::passes_physics) &&                                 //
         BuildPass(stabilise, glsl::passes_stabilise) &&                             //
         BuildPass(fieldBlend, glsl::passes_field_blend) &&                          //
         (!s.genericInertia || BuildPass(inertia, kInertiaFS));
}

bool PassPrograms::EnsureReveal() { return EnsureLazy(reveal, revealFailed, glsl::passes_reveal); }

bool PassPrograms::EnsureUpscale() {
  return EnsureLazy(upscale, upscaleFailed, glsl::passes_plain_copy);
}

void PassPrograms::Release() {
  for (ShaderProgram* p : {&mask, &blur, &motion, &state, &pre, &history, &physics, &stabilise,
                           &fieldBlend, &inertia, &reveal, &upscale}) {
    p->FreeProgram();
  }
  revealFailed = false;
  upscaleFailed = false;
}

}  // namespace passes
