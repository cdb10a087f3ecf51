#pragma once
// Render-size scratch targets shared by the instances of one GL context:
// entries are keyed by context and size (the format is always RGBA8) and
// reference counted. Not locked: every call arrives on the host's GL thread,
// one at a time, and a user fills and consumes the target within one frame.

#include <cstddef>

#include "glbase/RenderTarget.h"

struct PoolEntry;
// An instance's reference to a pool entry; null when it holds none.
using PoolHandle = PoolEntry*;

// Points the handle at a target of this size in the current context, sharing
// an existing one when possible. False (and a null handle) when no target can
// be made.
bool AcquirePooledTarget(PoolHandle& handle, int width, int height);
// Drops the handle's reference; the last user deletes the target.
void ReleasePooledTarget(PoolHandle& handle);

// The handle's target, or null.
const RenderTarget* PooledTarget(PoolHandle handle);

// Read-only views for tests and diagnostics.
int PooledUserCount(PoolHandle handle);
std::size_t PoolEntryCount();
