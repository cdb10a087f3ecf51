#pragma once
// Drives the debris update program on its own: four 96 x 1 RGBA32F state
// textures in two copies, input pictures made from functions, the four
// passes of one frame, and read-back of the whole piece state.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "debris/DebrisClock.h"
#include "debris/DebrisMaterials.h"
#include "gl/GlContext.h"
#include "glbase/MultiTargetFramebuffer.h"
#include "support/GlRig.h"

namespace debris_test {

using testkit::Texel;

constexpr int kPieces = 96;

// A picture as a function of the frame position (0..1 each way).
using Picture = std::function<Texel(float u, float v)>;
// Sets every texel of the target to the picture at the texel's centre.
void Fill(const RenderTarget& target, const Picture& picture);

// One piece, as the four state textures hold it.
struct Piece {
  Texel s0, s1, s2, s3;
  float posX() const { return s0.x; }
  float posY() const { return s0.y; }
  float velX() const { return s0.z; }
  float velY() const { return s0.w; }
  float life() const { return s1.x; }
  float grav() const { return s1.y; }
  float angle() const { return s1.z; }
  float spin() const { return s1.w; }
  float size() const { return s2.x; }
  float sd() const { return s2.y; }
  float spawned() const { return s2.z; }
  float lifeS() const { return s2.w; }
  float z() const { return s3.x; }
  float vz() const { return s3.y; }
  float tilt() const { return s3.z; }
  float tiltSpeed() const { return s3.w; }
};
using State = std::array<Piece, kPieces>;

// The pieces in four state targets (s0..s3), and writing them back.
using StateTargets = std::array<const RenderTarget*, 4>;
State ReadPieces(const StateTargets& targets);
void WritePieces(const StateTargets& targets, const State& s);

// A living piece at rest at (x, y), middle-sized for the material.
Piece LivePiece(float x, float y, const DebrisMaterial& m);

// Disc-shaped subject of radius r around (cx, cy) in frame coordinates:
// r mask, g soft, b wide (0.5 on the edge, rising inward, falling outside).
Picture DiscField(float cx, float cy, float r);
Picture Constant(Texel v);

struct UpdateInputs {
  DebrisMaterial material = kDebrisMaterials[8];
  float collide = 1.0f;
  float ground = 1.0f;
  float amount = 0.35f;
  float inertia = 1.0f;
  float dt = 1.0f / 60.0f;
  float aspect = 1.0f;
  bool useMotion = false;
};

class UpdateRig {
 public:
  // Null with a reason when no context or the program does not build.
  static std::unique_ptr<UpdateRig> Create(std::string* why);
  ~UpdateRig() {
    for (MultiTargetFramebuffer& o : out_) o.Free();
  }

  // Input pictures (each sampled at 64 x 64 texels).
  void SetPicture(const Picture& fx) { Fill(fx_, fx); }
  void SetField(const Picture& field) { Fill(field_, field); }
  void SetPhysics(const Picture& phys) { Fill(phys_, phys); }
  void SetMotion(const Picture& motion) { Fill(motion_, motion); }

  UpdateInputs in;

  // One debris frame: advances the clock, runs the four passes, flips.
  void Step();
  State Read() const;
  void Write(const State& s);  // into the current copy
  void KillAll();              // every piece dead with zero state
  DebrisClock& Clock() { return clock_; }  // the next Step advances it

  harness::GlContext& Context() { return gl_->Context(); }
  GLuint Program() const { return program_; }

 private:
  UpdateRig() = default;
  StateTargets Current() const;
  std::unique_ptr<testkit::GlRig> gl_;
  GLuint program_ = 0;
  testkit::TargetView fx_, field_, phys_, motion_;
  testkit::TargetView state_[2][4];
  MultiTargetFramebuffer out_[2];  // each copy's four, written in one draw
  int current_ = 0;
  DebrisClock clock_;
};

}  // namespace debris_test
