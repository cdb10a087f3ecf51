#pragma once
// Shared by the shader-library tests: the texts the GL compiler sees. The
// offline validator and compile-and-link come from the test kit.

#include <string>
#include <vector>

namespace shadertest {

// The framework's parameter names, as every program of the sand plug-in
// declares them (the common library reads some of them).
const std::vector<std::string>& FrameworkParamNames();

// What the shader base hands to the compiler for a fragment text: the
// effect's standard header and one uniform per parameter, then the text.
std::string CompilerText(const std::vector<std::string>& paramNames, const std::string& text);

// The effect's vertex stage, as the shader base builds it.
std::string EffectVertexCode();

}  // namespace shadertest
