#pragma once
// The parameters every effect of the family shares, appended after the
// effect's own. Their registered names are the uniform names the shaders and
// passes read; they live here and nowhere else.

#include <string>

namespace ffglqs {
class Plugin;
}
class CFFGLPluginManager;

namespace fxparam {
constexpr char kMotionMode[] = "Motion_Mode";
constexpr char kMotion[] = "Motion";
constexpr char kMotionSens[] = "Motion_Sens";
constexpr char kMotionDecay[] = "Motion_Decay";
constexpr char kStudio3D[] = "Studio_3D";
constexpr char kDebris[] = "Debris";
constexpr char kCollide[] = "Collide";
constexpr char kGround[] = "Ground";
constexpr char kMaterial[] = "Material";
constexpr char kEdgeSmooth[] = "Edge_Smooth";
constexpr char kInertia[] = "Inertia";
constexpr char kScope[] = "Scope";
constexpr char kMaskSource[] = "Mask_Source";
constexpr char kLumaKey[] = "Luma_Key";
constexpr char kRenderScale[] = "Render_Scale";

// Element indices of the option parameters, as the shaders see them.
enum MotionMode { kNoMotion = 0, kMotionOn = 1 };
enum Material { kMaterialNone = 0, kMaterialAuto = 1, kMaterialFirstPreset = 2 };
enum Scope { kScopeFullFrame = 0, kScopePerson = 1 };
enum MaskSource { kMaskAlpha = 0, kMaskLuma = 1 };
enum RenderScale { kRenderAuto = 0, kRenderFull = 1, kRender75 = 2, kRender50 = 3 };

// How an effect finds its subject; chooses the defaults of Scope and Mask_Source.
enum SubjectMode { kSubjectAlpha = 0, kSubjectLuma = 1, kSubjectFullFrame = 2 };
}  // namespace fxparam

// Whether the effect registered its own motion sensitivity (exact name).
bool HasOwnMotionSensitivity(const ffglqs::Plugin& plugin);

// Appends the framework parameters in host order: the four motion
// parameters when frameworkMotion, Studio_3D when studio3D, then the rest.
void AppendFrameworkParams(ffglqs::Plugin& plugin, bool frameworkMotion, bool studio3D,
                           int subjectMode);

// The registered name with underscores shown as spaces.
std::string DisplayNameOf(const std::string& registeredName);

// Gives every parameter its display name, without telling the host.
void SetDisplayNames(CFFGLPluginManager& manager);
