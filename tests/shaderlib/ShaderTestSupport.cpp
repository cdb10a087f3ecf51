/*
 * Produces shader texts through a short-lived ffglqs::Effect, so the tests compile what the shader
 * base itself generates.
 */
#include "ShaderTestSupport.h"

#include "glbase/Effect.h"
#include "params/Param.h"

namespace shadertest {

const std::vector<std::string>& FrameworkParamNames() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const std::vector<std::string> names = {
      "Motion_Mode", "Motion",      "Motion_Sens", "Motion_Decay", "Studio_3D",
      "Debris",      "Collide",     "Ground",      "Material",     "Edge_Smooth",
      "Inertia",     "Scope",       "Mask_Source", "Luma_Key",     "Render_Scale"};
  return names;
}

std::string CompilerText(const std::vector<std::string>& paramNames, const std::string& text) {
  ffglqs::Effect effect;
  for (const std::string& name : paramNames) {
    // Parameters must be appended before AssembleFragmentCode, which writes their uniforms.
    effect.AppendParam(ffglqs::ParamRange::Create(name, 0.0f, {0.0f, 1.0f}));
  }
  return effect.AssembleFragmentCode(text);
}

std::string EffectVertexCode() {
  ffglqs::Effect effect;
  return effect.VertexCode();
}

}  // namespace shadertest
