/*
 * Lends out framebuffers by context and size, with a user count on each entry. Acquiring tries the
 * handle's own entry, then a matching one in the list, and only then creates a target; the release
 * that takes the count to 0 removes the entry and frees its GL names. The list holds pointers, so
 * a handle stays valid while the list grows.
 */
#include "glbase/RenderTargetPool.h"

#include <algorithm>
#include <vector>

#include "platform/Platform.h"

struct PoolEntry {
  platform::ContextId context = 0;
  int width = 0;
  int height = 0;
  int users = 0;
  RenderTarget target;
};

namespace {

// Made on first use and never destroyed: instances may release their handles
// during process teardown, after static destructors would have run.
std::vector<PoolEntry*>& Pool() {
  static std::vector<PoolEntry*>* pool = new std::vector<PoolEntry*>();
  return *pool;
}

bool Matches(const PoolEntry& e, platform::ContextId ctx, int width, int height) {
  return e.context == ctx && e.width == width && e.height == height && e.target.IsReady();
}

}  // namespace

bool AcquirePooledTarget(PoolHandle& handle, int width, int height) {
  const platform::ContextId ctx = platform::CurrentGLContext();
  // An entry that still fits is kept without counting again, so repeated calls with one handle
  // leave users unchanged.
  if (handle && Matches(*handle, ctx, width, height)) return true;
  ReleasePooledTarget(handle);
  for (PoolEntry* e : Pool()) {
    if (Matches(*e, ctx, width, height)) {
      ++e->users;
      handle = e;
      return true;
    }
  }
  // Checked after the release, so a refused size still leaves the handle null; a negative value
  // would become a huge GLuint below.
  if (width <= 0 || height <= 0) return false;
  auto* entry = new PoolEntry{ctx, width, height, 1, {}};
  if (!entry->target.CreateTarget(GLuint(width), GLuint(height), GL_RGBA8)) {
    entry->target.FreeTarget();
    delete entry;
    return false;
  }
  Pool().push_back(entry);
  handle = entry;
  return true;
}

void ReleasePooledTarget(PoolHandle& handle) {
  PoolEntry* entry = handle;
  handle = nullptr;
  if (!entry) return;
  if (--entry->users > 0) return;
  auto& pool = Pool();
  auto it = std::find(pool.begin(), pool.end(), entry);
  if (it != pool.end()) pool.erase(it);
  entry->target.FreeTarget();
  delete entry;
}

const RenderTarget* PooledTarget(PoolHandle handle) {
  return handle && handle->target.IsReady() ? &handle->target : nullptr;
}

int PooledUserCount(PoolHandle handle) { return handle ? handle->users : 0; }

std::size_t PoolEntryCount() { return Pool().size(); }
