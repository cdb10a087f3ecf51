// Once running, a debris frame allocates nothing on the heap. Every global
// allocation of this test program is counted while the switch is on.

#include <gtest/gtest.h>

// The replacement pair below is matched; the compiler cannot tell once the
// allocating side is inlined into library code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

#include "debris/StageRig.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace debris_test {
namespace {

TEST(DebrisAllocation, ARunningStageAllocatesNothingPerFrame) {
  std::string why;
  auto rig = StageRig::Create(&why);
  ASSERT_TRUE(rig) << why;
  rig->SetField(DiscField(0.5f, 0.5f, 0.25f));
  rig->SetPhysics(Constant({0.5f, 0.3f, 0, 1}));
  rig->SetSource(Constant({0.3f, 0.3f, 0.3f, 1.0f}));
  rig->params.amount = 1.0f;
  // The first frames build programs, targets and the uniform location cache.
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(rig->Frame());

  const DebrisInputs in = rig->Inputs();
  glBindFramebuffer(GL_FRAMEBUFFER, rig->Host().FramebufferName());
  gAllocations = 0;
  gCounting = true;
  for (int f = 0; f < 3; ++f) {
    ASSERT_TRUE(rig->Stage().BeginFrame(rig->params, 8, 64, 36, 64, 36));
    rig->Stage().Run(in, rig->Quad());
  }
  gCounting = false;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(gAllocations.load(), 0);
  EXPECT_TRUE(rig->Context().TakeErrors().empty());
}

}  // namespace
}  // namespace debris_test
