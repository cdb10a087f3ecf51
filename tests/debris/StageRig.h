#pragma once
// Drives a DebrisStage the way the frame pipeline does, with hand-made
// fields and a hand-made effect picture, into a float "host" framebuffer so
// that any out-of-range or non-numeric output stays visible.

#include <memory>
#include <string>
#include <vector>

#include "debris/DebrisStage.h"
#include "debris/UpdateRig.h"
#include "gl/GlContext.h"
#include "glbase/ScreenQuad.h"
#include "support/GlRig.h"

namespace debris_test {

class StageRig {
 public:
  // The host framebuffer is float unless `hostFormat` says otherwise.
  static std::unique_ptr<StageRig> Create(std::string* why, int hostW = 64, int hostH = 36,
                                          const DebrisProgramTexts& texts =
                                              DebrisProgramTexts::Embedded(),
                                          GLenum hostFormat = GL_RGBA32F);
  ~StageRig();

  void SetField(const Picture& f) { Fill(field_, f); }
  void SetPhysics(const Picture& f) { Fill(phys_, f); }
  // The effect output the main pass would draw, premultiplied.
  void SetSource(const Picture& f) { source_ = f; }

  DebrisParams params;
  int autoMaterial = 8;
  float dt = 1.0f / 60.0f;
  int renderW = 64, renderH = 36;
  // The viewport within the host target; a width of 0 is the whole target.
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;

  // One frame: BeginFrame, fill the source target, Run into the host
  // target over the viewport. False when BeginFrame said no.
  bool Frame();

  std::vector<Texel> Output() const { return testkit::Read(host_); }
  Texel OutputAt(float u, float v) const;
  Texel SourceAt(float u, float v) const { return source_(u, v); }
  int HostW() const { return static_cast<int>(host_.Width()); }
  int HostH() const { return static_cast<int>(host_.Height()); }

  // The current state copy, and writing it (the stage must have run once
  // or have its set created).
  State ReadState() const;
  void WriteState(const State& s);
  std::vector<Texel> ReadAtlas(int copy) const;

  DebrisStage& Stage() { return *stage_; }
  ScreenQuad& Quad() { return gl_->Quad(); }
  const RenderTarget& Host() const { return host_; }
  harness::GlContext& Context() { return gl_->Context(); }
  DebrisInputs Inputs() const;
  void FillSource();

 private:
  StageRig() = default;
  StateTargets Current() const;
  std::unique_ptr<testkit::GlRig> gl_;
  std::unique_ptr<DebrisStage> stage_;
  testkit::TargetView field_, phys_, host_;
  Picture source_;
};

// All pixels finite, alpha in [0, 1] and colour in [0, alpha] (with a
// small tolerance); returns a description of the first offender.
std::string FirstInvalidPixel(const std::vector<Texel>& px, int w);

}  // namespace debris_test
