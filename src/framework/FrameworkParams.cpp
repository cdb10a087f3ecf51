/*
 * Registers the shared parameters on a plug-in and derives the names shown for them.
 * AppendFrameworkParams adds them in a fixed sequence, with two conditional groups at the front,
 * so the position of the later ones depends on both flags. SetDisplayNames walks the descriptors
 * present at that moment, so it belongs after the last append.
 */
#include "framework/FrameworkParams.h"

#include <algorithm>

#include "glbase/Plugin.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

void Range(ffglqs::Plugin& plugin, const char* name, float value, float min, float max) {
  plugin.AppendParam(ParamRange::Create(name, value, {min, max}));
}

// Read by the passes and by the effect's shaders alike: held within its
// range, so both see one value whatever the host writes.
void Held(ffglqs::Plugin& plugin, const char* name, float value, float min, float max) {
  plugin.AppendParam(ParamRange::CreateHeld(name, value, {min, max}));
}

void Option(ffglqs::Plugin& plugin, const char* name, std::vector<ParamOption::Element> elements,
            std::size_t defaultIndex) {
  plugin.AppendParam(ParamOption::Create(name, std::move(elements), defaultIndex));
}

}  // namespace

// The answer can change once AppendFrameworkParams has run with frameworkMotion set, since that
// registers the same name.
bool HasOwnMotionSensitivity(const ffglqs::Plugin& plugin) {
  return plugin.FindParam(fxparam::kMotionSens) != nullptr;
}

void AppendFrameworkParams(ffglqs::Plugin& plugin, bool frameworkMotion, bool studio3D,
                           int subjectMode) {
  using namespace fxparam;
  if (frameworkMotion) {
    Option(plugin, kMotionMode, {{"No Motion", 0.0f}, {"Motion", 0.0f}}, kNoMotion);
    Held(plugin, kMotion, 1.0f, 0.0f, 1.0f);
    Held(plugin, kMotionSens, 0.6f, 0.0f, 1.0f);
    Range(plugin, kMotionDecay, 0.92f, 0.0f, 0.99f);
  }
  if (studio3D) Range(plugin, kStudio3D, 0.0f, 0.0f, 1.0f);
  Range(plugin, kDebris, 0.35f, 0.0f, 1.0f);
  Range(plugin, kCollide, 1.0f, 0.0f, 1.0f);
  Range(plugin, kGround, 1.0f, 0.0f, 1.0f);
  // The order of the elements must match the Material enum: "Auto" is index 1 and "Fragment", the
  // first preset, index 2. The ten presets take indices 2 to 11, as many as the 0..9 range of the
  // autoMaterial setting.
  Option(plugin, kMaterial,
         {{"None", 0.0f},
          {"Auto", 0.0f},
          {"Fragment", 0.0f},
          {"Solid", 0.0f},
          {"Leaf Paper", 0.0f},
          {"Water", 0.0f},
          {"Viscous", 0.0f},
          {"Gas Fire", 0.0f},
          {"Light", 0.0f},
          {"Sparks", 0.0f},
          {"Sand Dust", 0.0f},
          {"Digital", 0.0f}},
         kMaterialNone);
  Range(plugin, kEdgeSmooth, 0.8f, 0.0f, 1.0f);
  Held(plugin, kInertia, 1.0f, 0.0f, 2.0f);
  // Together with Mask_Source below, kSubjectLuma gives Person with Luma Key, kSubjectFullFrame
  // gives Full Frame with Alpha, and kSubjectAlpha or an unknown mode gives Person with Alpha.
  Option(plugin, kScope, {{"Full Frame", 0.0f}, {"Person", 0.0f}},
         subjectMode == kSubjectFullFrame ? kScopeFullFrame : kScopePerson);
  Option(plugin, kMaskSource, {{"Alpha (QorAlpha)", 0.0f}, {"Luma Key", 0.0f}},
         subjectMode == kSubjectLuma ? kMaskLuma : kMaskAlpha);
  Held(plugin, kLumaKey, 0.12f, 0.0f, 1.0f);
  Option(plugin, kRenderScale, {{"Auto", 0.0f}, {"Full", 0.0f}, {"75%", 0.0f}, {"50%", 0.0f}},
         kRenderAuto);
}

std::string DisplayNameOf(const std::string& registeredName) {
  std::string shown = registeredName;
  std::replace(shown.begin(), shown.end(), '_', ' ');
  return shown;
}

void SetDisplayNames(CFFGLPluginManager& manager) {
  for (const ParamDescriptor& d : manager.Descriptors()) {
    manager.SetDisplayName(static_cast<FFUInt32>(d.index), DisplayNameOf(d.name), false);
  }
}
