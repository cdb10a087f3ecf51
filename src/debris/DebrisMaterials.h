#pragma once
// What the debris pieces are made of: ten fixed presets, the choice of one by
// the "Material" option, and which program uniform each preset field feeds.
// Pure data and arithmetic, no GL: the passes hand the values to their
// programs through the uniform lists below.

#include <cstdint>

struct DebrisMaterial {
  float mG;         // gravity at birth; [0, 0.5) means a light random fall
  float mTau;       // drag time constant (s) for a piece of middle size
  float mInherit;   // share of the body's surface velocity a newborn takes
  float mPop;       // outward pop off the edge, and the depth throw
  float mSpin;      // spin and tilt speed at birth
  float mFlutA;     // flutter amplitude
  float mFlutW;     // flutter angular frequency (rad per second of age)
  float mStretch;   // stretch along the travel per unit speed
  float mExpand;    // growth over the lifetime
  float mTwinkle;   // brightness twinkle
  float mAdditive;  // emissive share of a gas cloud
  float mLife;      // nominal lifetime (s)
  float mSizeMin;   // smallest nominal radius, frame heights
  float mSizeMax;   // largest nominal radius, frame heights
  float mSpawn;     // birth-rate factor
  float mDrip;      // > 0: resting edges that face down drip
  float mQuant;     // > 0.5: centres snap to a grid of the piece's size
  float mTurb;      // turbulence strength
  std::int32_t mShape;  // drawn shape, 0 to 8
  float mSizeBy;    // movement strength biases size toward max (+) or min (-)
  float mRest;      // restitution against body, floor and frame sides
  float mFric;      // friction against body and floor
  float mCollide;   // collision strength; 0 switches collisions off
};
static_assert(sizeof(DebrisMaterial) == 23 * 4, "23 fields of 32 bits");

constexpr int kDebrisMaterialCount = 10;
extern const DebrisMaterial kDebrisMaterials[kDebrisMaterialCount];

// Row of kDebrisMaterials for a "Material" value, or -1 when debris is off.
// The value is rounded half away from zero; "Auto" takes autoMaterial; the
// row is clamped to the table. Non-finite values count as "None".
int SelectDebrisRow(float materialValue, int autoMaterial);

// A float uniform of a debris program fed by one preset field.
struct DebrisMaterialUniform {
  const char* name;
  float DebrisMaterial::*field;
};

// Preset fields the update program takes as they stand. mCollide and mFloor
// are sent apart (see DebrisUpdateCollide) because parameters scale them.
constexpr int kUpdateMaterialUniformCount = 14;
extern const DebrisMaterialUniform kUpdateMaterialUniforms[kUpdateMaterialUniformCount];

// The uniform that takes a row's mShape, an int.
constexpr const char* kShapeUniform = "mShape";

// Preset fields the draw program takes as floats; mShape goes as an int.
// The reach program works out every other value of a piece the draw needs.
constexpr int kDrawMaterialUniformCount = 3;
extern const DebrisMaterialUniform kDrawMaterialUniforms[kDrawMaterialUniformCount];

// Preset fields the reach program takes as floats: those that change how
// far a piece reaches and how it looks this frame; mShape goes as an int.
constexpr int kReachMaterialUniformCount = 7;
extern const DebrisMaterialUniform kReachMaterialUniforms[kReachMaterialUniformCount];

// mCollide of the update program: the "Collide" parameter times the row's.
float DebrisUpdateCollide(const DebrisMaterial& row, float collideParam);

// Sends every material uniform of the update program through setFloat(name,
// value): the fourteen row values, mCollide and mFloor (= groundParam).
template <typename SetFloat>
void ForEachUpdateMaterialUniform(const DebrisMaterial& row, float collideParam,
                                  float groundParam, SetFloat&& setFloat) {
  for (const DebrisMaterialUniform& u : kUpdateMaterialUniforms) setFloat(u.name, row.*(u.field));
  setFloat("mCollide", DebrisUpdateCollide(row, collideParam));
  setFloat("mFloor", groundParam);
}

// Every material value of the draw program: the floats through
// setFloat(name, value) and the shape through setInt("mShape", shape). A
// material's draw program has them as constants; they are uniforms only
// where a test builds the program without them.
template <typename SetFloat, typename SetInt>
void ForEachDrawMaterialUniform(const DebrisMaterial& row, SetFloat&& setFloat,
                                SetInt&& setInt) {
  for (const DebrisMaterialUniform& u : kDrawMaterialUniforms) setFloat(u.name, row.*(u.field));
  setInt(kShapeUniform, row.mShape);
}
