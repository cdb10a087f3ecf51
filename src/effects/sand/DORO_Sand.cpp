#include "effects/sand/DORO_Sand.h"

#include "EffectGlsl.h"
#include "framework/ShaderAssembly.h"

namespace {

// The release-time map is smooth, so half the output size is plenty; the
// budget caps it at 960 x 1080 worth of pixels for large outputs.
constexpr float kPreScale = 0.5f;
constexpr double kPreMaxPixels = 1036800.0;

// SetupEffect settings: studio 3D on, "Sand Dust" debris for "Auto", the
// subject keyed by alpha.
constexpr int kStudio3D = 1;
constexpr int kAutoMaterialSandDust = 8;
constexpr int kSubjectByAlpha = 0;

}  // namespace

DORO_Sand::DORO_Sand() {
  using ffglqs::ParamOption;
  using ffglqs::ParamRange;

  // The main program reads the release time, the pre pass's red, alone.
  EnablePre(kPreScale, kPreMaxPixels, PreChannels::kRed);
  // Most of the picture is far from the body: no grain reaches it.
  EnableQuietTiles();

  AppendParam(ParamOption::Create("Mode", {{"Auto Loop", 0.0f}, {"Manual", 0.0f}}, 0));
  AppendParam(ParamRange::Create("Progress", 0.0f, {0.0f, 1.0f}));
  AppendParam(ParamRange::Create("Loop_Time", 5.0f, {1.0f, 30.0f}));
  AppendParam(ParamRange::Create("Direction", 88.0f, {0.0f, 360.0f}));
  AppendParam(ParamRange::Create("Grain", 3.2f, {1.0f, 8.0f}));
  AppendParam(ParamRange::Create("Density", 0.95f, {0.0f, 1.0f}));
  AppendParam(ParamRange::Create("Wind", 0.15f, {0.0f, 3.0f}));
  AppendParam(ParamRange::Create("Turbulence", 0.5f, {0.0f, 1.0f}));
  AppendParam(ParamRange::Create("Spread", 0.35f, {0.0f, 1.0f}));
  AppendParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
  AppendParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
  // The volume light is off by default and costs its relief reads whenever
  // it is in the program.
  FoldWhenZero("Volume_3D");

  SetupEffect(assembly::WithFamilyHelpers(glsl::effects_sand_sand), kStudio3D, kAutoMaterialSandDust,
              kSubjectByAlpha);
}

DORO_Sand::~DORO_Sand() = default;
