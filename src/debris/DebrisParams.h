#pragma once
// The parameters that govern the debris, read once per frame with the
// frame's other controls.

struct DebrisParams {
  float material = 0.0f;  // "Material" option value ("None" when absent)
  float amount = 0.0f;    // "Debris"
  float collide = 1.0f;   // "Collide"
  float ground = 1.0f;    // "Ground"
  float inertia = 1.0f;   // "Inertia"

  // Whether these values ask for debris at all: a material other than
  // "None" and an amount above 0.001.
  bool Wanted() const;

  // The values the shaders receive. Hosts may write anything, NaN and
  // huge values included; a shader fed those would spread non-numbers into
  // the piece state, so Collide and Inertia are kept within their ranges
  // and non-finite values fall back to the defaults.
  float SafeCollide() const;
  float SafeGround() const;
  float SafeInertia() const;
  float SafeAmount() const;
};
