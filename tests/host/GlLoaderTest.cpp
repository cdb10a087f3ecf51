// The loader's clean-up after loading entry points, on a fake error source.

#include <gtest/gtest.h>

#include "host/GlLoader.h"

namespace {

int g_pending = 0;  // errors the fake context still holds
int g_reads = 0;

GLenum FakeGetError() {
  ++g_reads;
  if (g_pending <= 0) return GL_NO_ERROR;
  --g_pending;
  return GL_CONTEXT_LOST;
}

TEST(GlLoader, DrainsPendingErrorsButNeverHangsOnALostContext) {
  // A lost robust context reports an error on every call; a million stands
  // in for "for ever", so that an unbounded drain still returns.
  const struct {
    int pending, read;
  } cases[] = {{0, 0}, {3, 3}, {kMaxGlErrorDrain, kMaxGlErrorDrain}, {1000000, kMaxGlErrorDrain}};
  for (const auto& c : cases) {
    g_pending = c.pending;
    g_reads = 0;
    EXPECT_EQ(DrainGlErrors(FakeGetError), c.read) << c.pending;
    EXPECT_LE(g_reads, kMaxGlErrorDrain + 1) << c.pending;
  }
}

}  // namespace
