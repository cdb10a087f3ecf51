#pragma once
// The scenes whose every frame is frozen as the plug-in's look. Each one is
// rendered in a fresh instance on the moving performer, host time advancing
// at a fixed rate from 0. Settings use the names a host sees (registered
// parameter names, element names as the plug-in reports them) and are applied
// in order before the first frame.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace golden {

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrames = 20;
// A slow host rate, so 20 frames reach well into the dissolve and the debris.
constexpr double kFramesPerSecond = 10.0;

struct Scene {
  std::string name;  // also the reference's file name
  std::vector<std::pair<std::string, std::string>> settings;
};

inline const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"defaults", {}},
      {"manual_half_wind", {{"Mode", "Manual"}, {"Progress", "0.5"}, {"Direction", "250"}, {"Wind", "0.8"}}},
      {"studio_volume_motion_inertia",
       {{"Studio_3D", "1"}, {"Volume_3D", "1"}, {"Motion_Mode", "Motion"}, {"Inertia", "1.5"}}},
      {"render_scale_50", {{"Render_Scale", "50%"}}},
      {"debris_sand_dust", {{"Material", "Sand Dust"}, {"Debris", "1"}}},
      {"debris_fragment_studio", {{"Material", "Fragment"}, {"Debris", "1"}, {"Studio_3D", "1"}}},
      {"debris_digital", {{"Material", "Digital"}, {"Debris", "1"}}},
      {"debris_gas_fire", {{"Material", "Gas Fire"}, {"Debris", "1"}}},
      {"debris_water", {{"Material", "Water"}, {"Debris", "1"}}},
      {"debris_sparks_scale_50", {{"Material", "Sparks"}, {"Debris", "1"}, {"Render_Scale", "50%"}}},
  };
  return scenes;
}

// Test names print the scene by its name.
inline void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

}  // namespace golden
