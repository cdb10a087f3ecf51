#pragma once
// Variants of the main program in which chosen uniforms are folded in as
// constants when they hold a known value: a parameter at exactly zero (a
// studio light at 0, motion reveal at "No Motion"), or a framework uniform
// at the value it holds in most frames. A switched-off feature still costs
// its branch on hardware that runs both sides of a branch on a uniform, as a
// software rasteriser does; folded, the compiler drops it. Folding is exact:
// a variant computes what the general program computes with those uniforms
// at those values, so the picture never depends on the program chosen.
//
// A variant is built on first need, in the background where the driver can;
// until it is ready (or if it fails) the general program draws. A frame
// starts at most one build: a driver that compiles as it is asked (and
// translates a program for its hardware at the first draw) then spends one
// program's time in a frame, never the time of every form a switched
// feature needs at once.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "glbase/ShaderProgram.h"

namespace ffglqs {

class MainProgramVariants {
 public:
  static constexpr std::size_t kMaxFolds = 8;
  static constexpr unsigned kVariantCount = 1u << kMaxFolds;

  // One "#define <name> <value>" line per fold, bit i of a key standing for
  // line i; lines past kMaxFolds are dropped.
  void SetFolds(std::vector<std::string> lines);
  std::size_t FoldCount() const { return lines_.size(); }
  // The lines of a key's folds, in bit order.
  std::string FoldLines(unsigned key) const;

  // The variant for the key when it is ready; otherwise starts or advances
  // its build and returns null (the caller draws with the general program).
  // Key 0 is the general program itself: null. `fragmentFor` makes the
  // variant's fragment text from its fold lines; a built variant gets the
  // sampler units.
  template <typename FragmentFor>
  ShaderProgram* Ready(unsigned key, const std::string& vertex, SamplerTable units,
                       FragmentFor fragmentFor) {
    if (key == 0 || key >= kVariantCount) return nullptr;
    Variant& v = variants_[key];
    if (v.state == State::kNone) {
      if (buildsLeft_ == 0) return nullptr;
      --buildsLeft_;
      const std::string fragment = fragmentFor(FoldLines(key));
      v.state = v.program.BeginBuild(vertex.c_str(), nullptr, fragment.c_str()) ? State::kPending
                                                                               : State::kFailed;
    }
    if (v.state == State::kPending && v.program.BuildFinished()) {
      v.state = v.program.FinishBuild() ? State::kReady : State::kFailed;
      if (v.state == State::kReady) v.program.AssignSamplerUnits(units);
    }
    return v.state == State::kReady ? &v.program : nullptr;
  }

  // A new frame may start one more build.
  void NewFrame() { buildsLeft_ = 1; }

  // Calls visit(key, program) for every variant that is built.
  template <typename Visit>
  void ForEachReady(Visit visit) const {
    for (unsigned key = 1; key < kVariantCount; ++key)
      if (variants_[key].state == State::kReady) visit(key, variants_[key].program);
  }

  // Frees every variant and forgets failures (the next GL setup may differ).
  void Release();

 private:
  enum class State { kNone, kPending, kReady, kFailed };
  struct Variant {
    ShaderProgram program;
    State state = State::kNone;
  };
  std::vector<std::string> lines_;
  std::array<Variant, kVariantCount> variants_;
  int buildsLeft_ = 1;
};

}  // namespace ffglqs
