#pragma once
// Parameters as the passes read them: by registered name, once per frame,
// with a fallback when the effect has no such parameter. A value that is not
// a finite number (hosts may write anything) also reads as the fallback, so
// no pass ever computes with NaN or infinity from a parameter.

#include <string_view>

class FXBase;

namespace passes {

float ReadParam(const FXBase& fx, std::string_view name, float fallback);
bool HasParam(const FXBase& fx, std::string_view name);

}  // namespace passes
