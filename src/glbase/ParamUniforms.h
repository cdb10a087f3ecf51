#pragma once
// Parameters as shader uniforms: one declaration per parameter (colour groups
// folded into one vector) and the matching per-frame upload.

#include <string>

#include "params/Param.h"

class ShaderProgram;

namespace ffglqs {

// "uniform <type> <name>;\n" lines for the list, in list order.
std::string ParamUniformDeclarations(const ParamList& params);

// Sends every value to the program the caller has in use: each parameter's
// render value, so an option sends the element the host shows.
void UploadParamUniforms(const ParamList& params, ShaderProgram& program);

// Whether the parameter at `index` is sent as a float uniform of its own
// (not in a colour group, not a boolean or a buffer).
bool IsFloatUniform(const ParamList& params, std::size_t index);

// Hue, saturation and brightness in 0..1 to RGB; a hue of 1 is hue 0.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);

}  // namespace ffglqs
