#pragma once
// The GL objects of the debris stage: its three programs, the piece state
// and atlas targets (two copies each, one set), and the pooled render-size
// target the main pass draws into while debris runs.

#include "debris/DebrisBindings.h"
#include "glbase/RenderTarget.h"
#include "glbase/ShaderProgram.h"
#include "passes/RenderTargetPool.h"

// The program texts; the embedded ones unless a test substitutes its own.
struct DebrisProgramTexts {
  const char* vertex;
  const char* update;
  const char* draw;
  const char* atlas;
  static DebrisProgramTexts Embedded();
};

class DebrisResources {
 public:
  explicit DebrisResources(const DebrisProgramTexts& texts = DebrisProgramTexts::Embedded())
      : texts_(texts) {}
  DebrisResources(const DebrisResources&) = delete;
  DebrisResources& operator=(const DebrisResources&) = delete;

  // True when the debris stage can run at this render size: programs built
  // (a failure latches until Release), the source target acquired, and the
  // state and atlas set present. A size change keeps the set and its
  // contents; only the source target follows the size.
  bool EnsureDebrisResources(int width, int height);

  // Releases every program and target and the pool handle; clears the
  // programs-failed latch.
  void Release();

  ShaderProgram& UpdateProgram() { return update_; }
  ShaderProgram& DrawProgram() { return draw_; }
  ShaderProgram& AtlasProgram() { return atlas_; }

  const RenderTarget& State(int copy, int k) const { return state_[copy][k]; }
  const RenderTarget& Atlas(int copy) const { return atlasTarget_[copy]; }
  // The render-size target the main pass draws into; null when not acquired.
  const RenderTarget* Source() const { return passes::PooledTarget(source_); }

  bool ProgramsFailed() const { return programsFailed_; }
  bool AnyProgramReady() const {
    return update_.IsReady() || draw_.IsReady() || atlas_.IsReady();
  }
  // All ten state and atlas targets exist.
  bool SetReady() const;
  passes::PoolHandle SourceHandle() const { return source_; }

 private:
  bool EnsurePrograms();
  void FreePrograms();
  bool CreateSet();
  void FreeSet();

  DebrisProgramTexts texts_;
  ShaderProgram update_;
  ShaderProgram draw_;
  ShaderProgram atlas_;
  bool programsFailed_ = false;

  RenderTarget state_[2][debris::kStateTextureCount];
  RenderTarget atlasTarget_[2];

  passes::PoolHandle source_ = nullptr;
};
