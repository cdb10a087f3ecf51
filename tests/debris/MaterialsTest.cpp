// The preset table, the choice of a row by the "Material" option, and the
// uniforms each debris program receives.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "debris/DebrisMaterials.h"

namespace {

// The presets transcribed field by field (one line per field, one column per
// row), independently of the row-by-row table in the library, so a value
// slipped into the wrong row or field shows up.
struct FieldRow {
  const char* name;
  float DebrisMaterial::*field;
  float values[kDebrisMaterialCount];
};

const FieldRow kExpected[] = {
    {"mG", &DebrisMaterial::mG, {0.03f, 4.9f, 4.9f, 4.9f, 4.9f, -0.9f, 0, 2.2f, 4.9f, 3}},
    {"mTau", &DebrisMaterial::mTau, {0.3f, 2.5f, 0.09f, 1.5f, 0.9f, 0.45f, 0.35f, 0.7f, 0.22f, 0.6f}},
    {"mInherit", &DebrisMaterial::mInherit, {2, 1.2f, 1.4f, 1.3f, 0.9f, 0.8f, 0.7f, 1.6f, 1.1f, 1}},
    {"mPop", &DebrisMaterial::mPop, {0.13f, 0.35f, 0.2f, 0.45f, 0.15f, 0.1f, 0.08f, 0.3f, 0.15f, 0.12f}},
    {"mSpin", &DebrisMaterial::mSpin, {3.5f, 6, 1.5f, 0, 0, 0.8f, 0, 0, 0, 0}},
    {"mFlutA", &DebrisMaterial::mFlutA, {0, 0, 0.28f, 0, 0, 0, 0, 0, 0, 0}},
    {"mFlutW", &DebrisMaterial::mFlutW, {0, 0, 5, 0, 0, 0, 0, 0, 0, 0}},
    {"mStretch", &DebrisMaterial::mStretch, {0, 0, 0, 0.12f, 0.25f, 0, 0, 0.35f, 0.05f, 0}},
    {"mExpand", &DebrisMaterial::mExpand, {0, 0, 0, 0, 0, 2.2f, 0, 0, 0, 0}},
    {"mTwinkle", &DebrisMaterial::mTwinkle, {0, 0, 0, 0, 0, 0, 1, 0.3f, 0, 0}},
    {"mAdditive", &DebrisMaterial::mAdditive, {0, 0, 0, 0, 0, 0.5f, 1, 1, 0, 0}},
    {"mLife", &DebrisMaterial::mLife, {1.8f, 2.2f, 3, 1.4f, 1.6f, 2, 1, 0.9f, 1.6f, 1.2f}},
    {"mSizeMin", &DebrisMaterial::mSizeMin,
     {0.012f, 0.012f, 0.016f, 0.004f, 0.008f, 0.02f, 0.006f, 0.004f, 0.003f, 0.008f}},
    {"mSizeMax", &DebrisMaterial::mSizeMax,
     {0.034f, 0.03f, 0.032f, 0.012f, 0.022f, 0.045f, 0.016f, 0.01f, 0.007f, 0.02f}},
    {"mSpawn", &DebrisMaterial::mSpawn, {1, 1, 1, 2.2f, 1, 1.2f, 1.6f, 2, 3, 1.2f}},
    {"mDrip", &DebrisMaterial::mDrip, {0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
    {"mQuant", &DebrisMaterial::mQuant, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mTurb", &DebrisMaterial::mTurb, {0, 0, 0, 0, 0, 0.25f, 0.05f, 0, 0.02f, 0}},
    {"mSizeBy", &DebrisMaterial::mSizeBy, {0.3f, 1, 0.5f, -1, -0.5f, 1, 0, -0.3f, 0, 0.5f}},
    {"mRest", &DebrisMaterial::mRest, {0.25f, 0.45f, 0.1f, 0.05f, 0, 0, 0, 0.5f, 0.2f, 0.3f}},
    {"mFric", &DebrisMaterial::mFric, {0.4f, 0.3f, 0.6f, 0.25f, 0.9f, 0.05f, 0, 0.2f, 0.5f, 0.3f}},
    {"mCollide", &DebrisMaterial::mCollide, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
};

TEST(DebrisMaterials, TableHoldsEveryPresetValueInItsRow) {
  for (const FieldRow& f : kExpected) {
    for (int row = 0; row < kDebrisMaterialCount; ++row) {
      EXPECT_EQ(kDebrisMaterials[row].*(f.field), f.values[row]) << f.name << " row " << row;
    }
  }
  const int shapes[kDebrisMaterialCount] = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};
  for (int row = 0; row < kDebrisMaterialCount; ++row)
    EXPECT_EQ(kDebrisMaterials[row].mShape, shapes[row]) << "row " << row;
}

TEST(DebrisMaterials, RecordIsTwentyThreeFieldsInOrder) {
  // Field order is part of the record's contract: it is the table's column order.
  const DebrisMaterial& m = kDebrisMaterials[0];
  const char* base = reinterpret_cast<const char*>(&m);
  EXPECT_EQ(reinterpret_cast<const char*>(&m.mG) - base, 0);
  EXPECT_EQ(reinterpret_cast<const char*>(&m.mTurb) - base, 17 * 4);
  EXPECT_EQ(reinterpret_cast<const char*>(&m.mShape) - base, 18 * 4);
  EXPECT_EQ(reinterpret_cast<const char*>(&m.mCollide) - base, 22 * 4);
}

TEST(DebrisMaterials, RowSelection) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int autoMaterial;
    int row;
  };
  const Case cases[] = {
      {0.0f, 8, -1},    // "None"
      {0.49f, 8, -1},   // rounds to "None"
      {-0.4f, 8, -1},   // rounds to (negative) zero: still "None"
      {0.5f, 8, 8},     // half rounds away from zero: "Auto"
      {1.0f, 8, 8},     // "Auto" in the sand effect is "Sand Dust"
      {1.0f, 3, 3},     // "Auto" follows the effect's choice
      {1.0f, 42, 9},    // ... clamped to the table
      {1.0f, -5, 0},
      {2.0f, 8, 0},     // "Fragment"
      {1.5f, 8, 0},     // rounds up to "Fragment"
      {10.0f, 1, 8},    // "Sand Dust"
      {10.0f, 8, 8},
      {11.0f, 8, 9},    // "Digital"
      {11.49f, 8, 9},
      {12.0f, 8, 9},    // beyond the last entry: "Digital"
      {1.0e9f, 8, 9},
      {inf, 8, -1},     // not a number of any kind: off
      {nan, 8, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SelectDebrisRow(c.value, c.autoMaterial), c.row)
        << "value " << c.value << " auto " << c.autoMaterial;
  // "Auto" and "Sand Dust" are the same preset in the sand effect.
  EXPECT_EQ(SelectDebrisRow(1.0f, 8), SelectDebrisRow(10.0f, 8));
}

TEST(DebrisMaterials, UpdateProgramUniforms) {
  const DebrisMaterial& sparks = kDebrisMaterials[7];
  std::map<std::string, float> sent;
  int calls = 0;
  ForEachUpdateMaterialUniform(sparks, 0.25f, 0.4f, [&](const char* name, float v) {
    sent[name] = v;
    ++calls;
  });
  const std::set<std::string> names = {"mG",      "mTau",    "mInherit", "mPop",   "mSpin",
                                        "mLife",   "mSizeMin", "mSizeMax", "mSpawn", "mDrip",
                                        "mTurb",   "mSizeBy", "mRest",    "mFric",  "mCollide",
                                        "mFloor"};
  EXPECT_EQ(calls, static_cast<int>(names.size())) << "a uniform was sent twice";
  std::set<std::string> got;
  for (auto& kv : sent) got.insert(kv.first);
  EXPECT_EQ(got, names);
  EXPECT_FLOAT_EQ(sent["mG"], 2.2f);
  EXPECT_FLOAT_EQ(sent["mSizeBy"], -0.3f);
  EXPECT_FLOAT_EQ(sent["mCollide"], 0.25f);  // Collide x row value
  EXPECT_FLOAT_EQ(sent["mFloor"], 0.4f);     // Ground, as it stands

  // Collide cannot switch collisions on for a row that has none.
  ForEachUpdateMaterialUniform(kDebrisMaterials[6], 1.0f, 1.0f,
                               [&](const char* name, float v) { sent[name] = v; });
  EXPECT_EQ(sent["mCollide"], 0.0f);
}

TEST(DebrisMaterials, DrawProgramUniforms) {
  const DebrisMaterial& gasFire = kDebrisMaterials[5];
  const DebrisMaterial& digital = kDebrisMaterials[9];
  const DebrisMaterial& leafPaper = kDebrisMaterials[2];
  for (const DebrisMaterial* row : {&gasFire, &digital, &leafPaper}) {
    std::map<std::string, float> floats;
    std::map<std::string, int> ints;
    ForEachDrawMaterialUniform(
        *row, [&](const char* name, float v) { floats[name] = v; },
        [&](const char* name, int v) { ints[name] = v; });
    const std::set<std::string> names = {"mAdditive", "mQuant", "mFlutA"};
    std::set<std::string> got;
    for (auto& kv : floats) got.insert(kv.first);
    EXPECT_EQ(got, names);
    EXPECT_EQ(floats["mAdditive"], row->mAdditive);
    EXPECT_EQ(floats["mQuant"], row->mQuant);
    EXPECT_EQ(floats["mFlutA"], row->mFlutA);
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints["mShape"], row->mShape);
  }
  EXPECT_FLOAT_EQ(gasFire.mAdditive, 0.5f);
  EXPECT_FLOAT_EQ(digital.mQuant, 1.0f);
  EXPECT_GT(leafPaper.mFlutA, 0.0f);
}

}  // namespace
