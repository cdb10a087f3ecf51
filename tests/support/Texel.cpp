/*
 * Checks single texels and prints them for test assertions.
 */
#include "support/Texel.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace testkit {

bool Finite(const Texel& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

bool ValidPremultiplied(const Texel& v, float slack, float below) {
  // With the defaults (0.5, 0.2, 0, 0.5) passes, while (0.6, 0.2, 0, 0.5) fails because red
  // exceeds alpha.
  return Finite(v) && v.w >= -below && v.w <= 1.0f + slack && v.x >= -below && v.y >= -below &&
         v.z >= -below && v.x <= v.w + slack && v.y <= v.w + slack && v.z <= v.w + slack;
}

std::string Str(const Texel& v) {
  std::ostringstream out;
  // Nine significant digits tell any two different floats apart.
  out << std::setprecision(9) << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
  return out.str();
}

}  // namespace testkit
