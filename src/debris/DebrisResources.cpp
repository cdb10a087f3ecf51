#include "debris/DebrisResources.h"

#include "GlslTexts.h"
#include "passes/PassDraw.h"

DebrisProgramTexts DebrisProgramTexts::Embedded() {
  return {glsl::passes_pass_vertex, glsl::debris_update, glsl::debris_draw, glsl::debris_atlas};
}

bool DebrisResources::EnsurePrograms() {
  if (update_.IsReady() && draw_.IsReady() && atlas_.IsReady()) return true;
  if (programsFailed_) return false;
  if (update_.Build(texts_.vertex, nullptr, texts_.update) &&
      draw_.Build(texts_.vertex, nullptr, texts_.draw) &&
      atlas_.Build(texts_.vertex, nullptr, texts_.atlas))
    return true;
  FreePrograms();
  programsFailed_ = true;
  return false;
}

void DebrisResources::FreePrograms() {
  update_.FreeProgram();
  draw_.FreeProgram();
  atlas_.FreeProgram();
}

bool DebrisResources::SetReady() const {
  for (int copy = 0; copy < 2; ++copy) {
    for (const RenderTarget& t : state_[copy])
      if (!t.IsReady()) return false;
    if (!atlasTarget_[copy].IsReady()) return false;
  }
  return true;
}

bool DebrisResources::CreateSet() {
  for (int copy = 0; copy < 2; ++copy) {
    for (RenderTarget& t : state_[copy])
      if (!t.CreateTarget(debris::kPieceCount, 1, GL_RGBA32F)) return false;
    if (!atlasTarget_[copy].CreateTarget(debris::kAtlasWidth, debris::kAtlasHeight, GL_RGBA8))
      return false;
  }
  // Every piece starts dead and every tile transparent.
  const passes::Viewport saved = passes::Viewport::Current();
  for (int copy = 0; copy < 2; ++copy) {
    for (const RenderTarget& t : state_[copy]) passes::ClearTarget(t);
    passes::ClearTarget(atlasTarget_[copy]);
  }
  saved.Apply();
  return true;
}

void DebrisResources::FreeSet() {
  for (int copy = 0; copy < 2; ++copy) {
    for (RenderTarget& t : state_[copy]) t.FreeTarget();
    atlasTarget_[copy].FreeTarget();
  }
}

bool DebrisResources::EnsureDebrisResources(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!EnsurePrograms()) return false;
  if (!passes::AcquirePooledTarget(source_, width, height)) return false;
  // The set does not depend on the size: only a missing set is made.
  if (SetReady() || CreateSet()) return true;
  // The set is all or nothing; the next frame starts it afresh.
  FreeSet();
  return false;
}

void DebrisResources::Release() {
  FreePrograms();
  FreeSet();
  passes::ReleasePooledTarget(source_);
  programsFailed_ = false;
}
