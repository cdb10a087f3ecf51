#pragma once
// The object every effect of the family is: a one-input shader effect whose
// frame runs the framework's pass pipeline, with the framework's settings and
// parameters. An effect's constructor calls EnablePre / EnableState /
// EnableHistory as it needs, appends its own parameters and then calls
// SetupEffect exactly once, last.

#include <memory>
#include <string>
#include <string_view>

#include "framework/FXPipeline.h"
#include "glbase/Effect.h"

// Settings fixed during construction; nothing changes them afterwards.
struct FXSettings {
  int autoMaterial = 0;          // debris preset for "Auto", 0..9
  bool frameworkMotion = false;  // the framework registered the motion parameters
  bool motionEnabled = false;    // the motion passes run
  bool genericInertia = false;   // the inertia low-pass runs; the wrapper displaces
  bool studio3D = false;         // Studio_3D registered, relief step compiled
  bool preEnabled = false;
  float preScale = 0.5f;
  double preMaxPixels = 1036800.0;  // half of 1920 x 1080
  // The effect's main program reads only the red channel of the pre pass:
  // its target then keeps that channel alone, a quarter of the memory
  // every preAt reads.
  bool preRedOnly = false;
  int preFixedWidth = 0;            // 0 x 0: no fixed pre size
  int preFixedHeight = 0;
  bool stateEnabled = false;
  float stateScale = 1.0f;
  int stateIterations = 1;
  bool quietTiles = false;  // the effect has a quiet form and a tile test
  int historyCount = 0;
  float historyScale = 0.5f;
  float historyInterval = 0.1f;  // seconds
};

class FXBase : public ffglqs::Effect {
 public:
  FXBase();
  ~FXBase() override;

  FFResult OnGLReady() override;
  void BeforeDraw() override;
  FFResult DrawFrame(const ProcessOpenGLStruct& frame) override;
  void OnGLRelease() override;

  // Called by the main pass just before each draw, with the main program
  // bound and all its inputs set: once a frame, or once per form (up to
  // four) on a frame drawn in quiet tiles.
  virtual void OnBeforeMainDraw();
  // Called just after each main draw.
  virtual void OnAfterMainDraw();
  // Called once per frame after the field passes, with the viewport restored.
  virtual void OnFieldsReady();

  const FXSettings& Settings() const { return settings_; }
  // Program texts from SetupEffect; the main text is FragmentCode().
  const std::string& PreText() const { return preText_; }
  const std::string& StateText() const { return stateText_; }
  const std::string& TilesText() const { return tilesText_; }

  // The value the parameter with this registered name renders with (its
  // render value, as its shader uniform carries it), or the fallback when the
  // effect has no such parameter. No allocation.
  float ParamValue(std::string_view name, float fallback) const;

  FXPipeline* Pipeline() { return pipeline_.get(); }

 protected:
  enum class PreChannels { kAll, kRed };
  void EnablePre(float scale, double maxPixels, PreChannels channels = PreChannels::kAll);
  // Turns on the state pass; the state target is `scale` of the output size
  // and the pass runs `iterations` times per frame.
  void EnableState(float scale = 1.0f, int iterations = 1);
  // Keeps `count` past frames (up to four) at `scale` of the output size,
  // one every `interval` seconds.
  void EnableHistory(int count, float scale = 0.5f, float interval = 0.1f);
  void SetPreFixedSize(int width, int height);
  // The effect's source defines fxTileBusy and fxTileClear and leaves its
  // costly part out where fxQuiet is 1 (see the quiet tiles in the common
  // library): the main pass is then drawn in its quiet form wherever the
  // tile test allows, and not at all where that form draws nothing.
  void EnableQuietTiles() { settings_.quietTiles = true; }

  // Appends the framework parameters, sets every display name and assembles
  // the main, pre and state program texts from the effect's source.
  void SetupEffect(const std::string& source, int studio3D, int autoMaterial, int subjectMode);

  // For tests and effects that bring their own pipeline; before GL setup only.
  void SetPipeline(std::unique_ptr<FXPipeline> pipeline) { pipeline_ = std::move(pipeline); }

 private:
  FXSettings settings_;
  std::string preText_;
  std::string stateText_;
  std::string tilesText_;
  std::unique_ptr<FXPipeline> pipeline_;
};
