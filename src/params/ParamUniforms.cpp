/*
 * Turns the parameter list into GLSL uniform declarations and, for each frame, into the matching
 * uniform uploads. Both functions walk the list by the same rules: a run of colour components
 * becomes one vector under its first member's name, buffers are skipped, and the rest become a
 * bool or a float. A change to grouping or types in one walk has to be made in the other, or
 * shaders and uploads disagree.
 */
#include "params/ParamUniforms.h"

#include <cmath>

#include "glbase/ShaderProgram.h"

namespace ffglqs {
namespace {

FFUInt32 TypeAt(const ParamList& params, std::size_t i) { return params[i]->Type(); }

// Adding to i rather than subtracting from size() avoids unsigned wrap-around on short lists. An
// incomplete run is no group, so its members become separate floats.
bool IsRgbGroup(const ParamList& params, std::size_t i) {
  return i + 2 < params.size() && TypeAt(params, i) == fftype::kRed &&
         TypeAt(params, i + 1) == fftype::kGreen && TypeAt(params, i + 2) == fftype::kBlue;
}

bool IsHsbaGroup(const ParamList& params, std::size_t i) {
  return i + 3 < params.size() && TypeAt(params, i) == fftype::kHue &&
         TypeAt(params, i + 1) == fftype::kSaturation &&
         TypeAt(params, i + 2) == fftype::kBrightness && TypeAt(params, i + 3) == fftype::kAlpha;
}

bool IsBoolLike(FFUInt32 type) { return type == fftype::kBoolean || type == fftype::kEvent; }

}  // namespace

std::string ParamUniformDeclarations(const ParamList& params) {
  std::string out;
  for (std::size_t i = 0; i < params.size();) {
    const std::string& name = params[i]->Name();
    if (IsRgbGroup(params, i)) {
      out += "uniform vec3 " + name + ";\n";
      i += 3;
      continue;
    }
    if (IsHsbaGroup(params, i)) {
      out += "uniform vec4 " + name + ";\n";
      i += 4;
      continue;
    }
    const FFUInt32 type = TypeAt(params, i);
    if (IsBoolLike(type)) {
      out += "uniform bool " + name + ";\n";
    } else if (type != fftype::kBuffer) {
      out += "uniform float " + name + ";\n";
    }
    ++i;
  }
  return out;
}

void UploadParamUniforms(const ParamList& params, ShaderProgram& program) {
  for (std::size_t i = 0; i < params.size();) {
    const std::string& name = params[i]->Name();
    if (IsRgbGroup(params, i)) {
      program.SetVec3(name, params[i]->Read(), params[i + 1]->Read(), params[i + 2]->Read());
      i += 3;
      continue;
    }
    if (IsHsbaGroup(params, i)) {
      float r = 0.0f, g = 0.0f, b = 0.0f;
      // The shader gets RGB, not the hue, saturation and brightness the host edits; alpha passes
      // through unchanged.
      HsvToRgb(params[i]->Read(), params[i + 1]->Read(), params[i + 2]->Read(), r, g, b);
      program.SetVec4(name, r, g, b, params[i + 3]->Read());
      i += 4;
      continue;
    }
    const FFUInt32 type = TypeAt(params, i);
    if (IsBoolLike(type)) {
      program.SetInt(name, params[i]->Read() != 0.0f || std::isnan(params[i]->Read()) ? 1 : 0);
    } else if (type != fftype::kBuffer) {
      program.SetFloat(name, params[i]->Read());
    }
    ++i;
  }
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  // An infinite or NaN hue would stay NaN through the wrap below, and converting that to int is
  // undefined.
  if (h == 1.0f || !std::isfinite(h)) h = 0.0f;
  h -= std::floor(h);  // a hue outside 0..1 wraps around the circle
  if (s == 0.0f) {
    r = g = b = v;
    return;
  }
  // For h 0.25, s 1, v 0.8 the sector is 1.5, so fi is 1 and f 0.5; p is 0 and q 0.4, and case 1
  // gives (0.4, 0.8, 0).
  const float sector = h * 6.0f;
  const float fi = std::floor(sector);
  const float f = sector - fi;
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  // The remainder matters for a tiny negative hue, which the wrap can round up to exactly 1:
  // sector 6 then counts as 0 and gives red.
  switch (static_cast<int>(fi) % 6) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
}

}  // namespace ffglqs
