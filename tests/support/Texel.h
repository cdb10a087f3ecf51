#pragma once
// One RGBA float texel as the GL reads and writes it (four packed floats),
// named by channel (x y z w) or indexed and iterated like an array.

#include <string>

namespace testkit {

struct Texel {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  float& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
  float operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

  class Channels {
   public:
    Channels(const Texel& t, int i) : t_(&t), i_(i) {}
    float operator*() const { return (*t_)[i_]; }
    Channels& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Channels& other) const { return i_ != other.i_; }

   private:
    const Texel* t_;
    int i_;
  };
  Channels begin() const { return {*this, 0}; }
  Channels end() const { return {*this, 4}; }
};
static_assert(sizeof(Texel) == 4 * sizeof(float), "read back and uploaded as packed RGBA floats");

bool Finite(const Texel& v);

// A valid premultiplied pixel: finite, alpha in 0..1 and every colour channel
// in 0..alpha, each bound widened by `slack` above and by `below` beneath.
bool ValidPremultiplied(const Texel& v, float slack = 1e-6f, float below = 0.0f);

// "(r, g, b, a)" to nine digits, for failure messages.
std::string Str(const Texel& v);

}  // namespace testkit
