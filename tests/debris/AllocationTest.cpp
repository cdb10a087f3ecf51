// Once running, a debris frame allocates nothing on the heap: the stage on
// its own, and the whole plug-in through its host interface with debris and
// the performance log on. Every operator new and malloc of this test program
// and the libraries it loads is counted while the switch is on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "debris/StageRig.h"
#include "gl/GlContext.h"
#include "hosting/HostFrame.h"
#include "hosting/PluginLoader.h"
#include "media/Fixtures.h"
#include "support/AllocationCounter.h"

namespace debris_test {
namespace {

namespace fs = std::filesystem;

// Each way code can take memory from the heap counts once, so a frame that
// allocates through any of them cannot pass as allocation-free. The C calls
// go through volatile pointers so that the compiler cannot drop a pair.
struct alignas(64) OverAligned {
  float lane[16];
};
void* (*volatile gMalloc)(std::size_t) = &std::malloc;
void* (*volatile gCalloc)(std::size_t, std::size_t) = &std::calloc;
void* (*volatile gRealloc)(void*, std::size_t) = &std::realloc;
int (*volatile gPosixMemalign)(void**, std::size_t, std::size_t) = &posix_memalign;
void* (*volatile gAlignedAlloc)(std::size_t, std::size_t) = &std::aligned_alloc;
// A new-expression whose result goes nowhere may be left out altogether.
template <typename T>
T* Escape(T* p) {
  static T* volatile kept;
  kept = p;
  return kept;
}

TEST(DebrisAllocation, TheCounterSeesEveryWayToAllocate) {
  struct Way {
    const char* name;
    void (*allocateAndFree)();
  };
  const Way ways[] = {
      {"malloc", [] { std::free(gMalloc(16)); }},
      {"calloc", [] { std::free(gCalloc(4, 4)); }},
      {"realloc", [] { std::free(gRealloc(nullptr, 16)); }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         ASSERT_EQ(gPosixMemalign(&p, 64, 16), 0);
         std::free(p);
       }},
      {"aligned_alloc", [] { std::free(gAlignedAlloc(64, 64)); }},
      {"operator new", [] { ::operator delete(::operator new(16)); }},
      {"operator new[]", [] { delete[] Escape(new char[16]); }},
      {"nothrow new", [] { ::operator delete(::operator new(16, std::nothrow)); }},
      {"aligned new",
       [] { ::operator delete(::operator new(16, std::align_val_t{64}), std::align_val_t{64}); }},
      {"aligned new[]", [] { delete[] Escape(new OverAligned[2]); }},
      {"new of an over-aligned type", [] { delete Escape(new OverAligned); }},
      {"aligned nothrow new",
       [] {
         ::operator delete(::operator new(16, std::align_val_t{64}, std::nothrow), std::align_val_t{64});
       }},
  };
  for (const Way& way : ways) {
    alloc::Start();
    way.allocateAndFree();
    EXPECT_EQ(alloc::Stop(), 1) << way.name;
  }
}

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
  alloc::Start();
  for (int f = 0; f < 3; ++f) {
    ASSERT_TRUE(rig->Stage().BeginFrame(rig->params, 8, 64, 36, 64, 36));
    rig->Stage().Run(in, rig->Quad());
  }
  const long allocations = alloc::Stop();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(rig->Context().TakeErrors().empty());
}

void SetEnv(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

std::uintmax_t SizeOf(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

// The performance log writes into a documents folder of the test's own. Its
// five-second line is written by one frame, which may allocate to format
// and append it; every other frame must not.
TEST(PluginAllocation, SteadyFramesThroughTheHostInterfaceAllocateNothing) {
  const fs::path docs = fs::temp_directory_path() / ("qs_alloc_docs_" + std::to_string(::getpid()));
  fs::remove_all(docs);
  fs::create_directories(docs / "QorFX");
  const fs::path log = docs / "QorFX" / "perf.log";
  SetEnv("XDG_DOCUMENTS_DIR", docs.string().c_str());
  SetEnv("FX_PERF", "1");

  std::string why;
  auto context = harness::GlContext::Create(&why);
  ASSERT_TRUE(context) << why;
  auto plugin = harness::PluginLoader::Load(QS_PLUGIN_PATH, &why);
  ASSERT_TRUE(plugin) << why;
  ASSERT_TRUE(alloc::CountMallocCallsFrom(fs::path(QS_PLUGIN_PATH).filename().c_str()));
  harness::FrameHostOptions options;
  options.width = 48;
  options.height = 27;
  auto host = harness::FrameHost::Create(*plugin, options, &why);
  ASSERT_TRUE(host) << why;
  ASSERT_TRUE(host->Instance().Set("Material", "Sand Dust", &why)) << why;
  ASSERT_TRUE(host->Instance().Set("Debris", 1.0f, &why)) << why;

  // The moving performer throws pieces off; the first frames build
  // programs, targets and queries.
  double t = 1.0;
  for (int f = 0; f < 6; ++f, t += 1.0 / 30) {
    ASSERT_TRUE(host->SetInput(harness::Performer(48, 27, t)));
    ASSERT_EQ(host->Render(t), kFFSuccess);
  }
  int counted = 0, lineFrames = 0;
  long allocations = 0;
  // The line is due five seconds after the first frame.
  const auto start = std::chrono::steady_clock::now();
  const auto giveUp = start + std::chrono::seconds(60);
  for (; (lineFrames == 0 || counted < 4) && std::chrono::steady_clock::now() < giveUp; t += 1.0 / 30) {
    ASSERT_TRUE(host->SetInput(harness::Performer(48, 27, t)));
    host->BindHostFramebuffer();
    const std::uintmax_t logged = SizeOf(log);
    alloc::Start();
    host->SendTime(t, 120.0f, 0.0f);
    const FFResult result = host->ProcessFrame();
    const long n = alloc::Stop();
    ASSERT_EQ(result, kFFSuccess);
    if (SizeOf(log) > logged) {
      ++lineFrames;
      continue;
    }
    allocations += n;
    ++counted;
  }
  std::ifstream lines(log);
  const std::string written((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
  EXPECT_GE(lineFrames, 1) << "the performance log wrote its line";
  EXPECT_GE(counted, 4) << written;
  EXPECT_EQ(allocations, 0) << "over " << counted << " frames";
  EXPECT_TRUE(context->TakeErrors().empty());
  alloc::CountMallocCallsFrom(nullptr);

  host.reset();
  plugin.reset();
  SetEnv("FX_PERF", nullptr);
  SetEnv("XDG_DOCUMENTS_DIR", nullptr);
  fs::remove_all(docs);
}

}  // namespace
}  // namespace debris_test
