/*
 * Turns a parameter list into GLSL uniform declarations and into the matching uploads. Both go
 * through one template walk, which groups neighbouring parameters by type and hands a callback the
 * kind of uniform and the index of its first parameter. Declared names and types therefore stay in
 * step with what is sent, as long as the list is the same for both.
 */
#include "glbase/ParamUniforms.h"

#include <cmath>

#include "glbase/ShaderProgram.h"

namespace ffglqs {
namespace {

FFUInt32 TypeAt(const ParamList& params, std::size_t i) { return params[i]->Type(); }

// Comparing i + 2 with the size, not size() - 2 with i, keeps the unsigned arithmetic from
// wrapping on lists shorter than three.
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

// The enumerators index kGlslType, so both lists must keep the same order.
enum UniformKind { kVec3, kVec4, kBool, kFloat };
const char* const kGlslType[] = {"vec3", "vec4", "bool", "float"};

// The one walk both the declarations and the upload follow: a colour group is
// one uniform named after its first parameter, a spectrum buffer none, every
// other parameter one.
template <typename Visit>
void ForEachUniform(const ParamList& params, Visit visit) {
  for (std::size_t i = 0; i < params.size();) {
    // For red, green, blue, boolean the walk visits kVec3 at 0 and kBool at 3. A red without its
    // green and blue falls through to a plain float.
    if (IsRgbGroup(params, i)) {
      visit(kVec3, i);
      i += 3;
    } else if (IsHsbaGroup(params, i)) {
      visit(kVec4, i);
      i += 4;
    } else {
      const FFUInt32 type = TypeAt(params, i);
      if (IsBoolLike(type)) {
        visit(kBool, i);
      } else if (type != fftype::kBuffer) {
        visit(kFloat, i);
      }
      ++i;
    }
  }
}

}  // namespace

std::string ParamUniformDeclarations(const ParamList& params) {
  std::string out;
  ForEachUniform(params, [&](UniformKind kind, std::size_t i) {
    out += std::string("uniform ") + kGlslType[kind] + " " + params[i]->Name() + ";\n";
  });
  return out;
}

void UploadParamUniforms(const ParamList& params, ShaderProgram& program) {
  ForEachUniform(params, [&](UniformKind kind, std::size_t i) {
    const std::string& name = params[i]->Name();
    const float v = params[i]->Read();
    switch (kind) {
      case kVec3: program.SetVec3(name, v, params[i + 1]->Read(), params[i + 2]->Read()); break;
      case kVec4: {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        HsvToRgb(v, params[i + 1]->Read(), params[i + 2]->Read(), r, g, b);
        program.SetVec4(name, r, g, b, params[i + 3]->Read());
        break;
      }
      case kBool: program.SetInt(name, v != 0.0f || std::isnan(v) ? 1 : 0); break;
      // RenderValue, not Read: Plugin::ChooseMainProgram tests this same value for zero when it
      // picks a variant.
      case kFloat: program.SetFloat(name, params[i]->RenderValue()); break;
    }
  });
}

bool IsFloatUniform(const ParamList& params, std::size_t index) {
  bool found = false;
  // The walk reports a group only at its first index, so a green or blue inside a group never
  // matches and gives false.
  ForEachUniform(params, [&](UniformKind kind, std::size_t i) { found |= i == index && kind == kFloat; });
  return found;
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
  if (h == 1.0f || !std::isfinite(h)) h = 0.0f;
  h -= std::floor(h);  // a hue outside 0..1 wraps around the circle
  if (s == 0.0f) {
    r = g = b = v;
    return;
  }
  // Six sectors of the hue circle: h = 0.5, s = 1, v = 1 gives sector 3, f = 0, p = 0 and q = 1,
  // so case 3 yields (0, 1, 1), cyan.
  const float sector = h * 6.0f;
  const float fi = std::floor(sector);
  const float f = sector - fi;
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  // The remainder matters when a tiny negative hue rounds up to exactly 1 in the wrap above:
  // sector 6 then becomes 0, red again.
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
