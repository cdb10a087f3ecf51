/*
 * Counts allocations by replacing the global allocation functions with forwarders that add to one
 * shared counter while a flag is set. The operator new forms count whoever calls them. With glibc,
 * the C functions count only when their return address lies in the recorded code ranges of one
 * module. Those ranges must be in place before counting begins, so Start records the main
 * program's when there are none. Both kinds forward to raw allocators beneath the replaced
 * functions, which keeps one request from counting twice.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

#if defined(__GLIBC__)
#include <link.h>

#include <cstring>

// glibc's own entry points, which the replacements below forward to.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
#endif

namespace {
// Atomic because an allocation on another thread may read the flag or add to the count at the same
// time.
std::atomic<bool> gCounting{false};
std::atomic<long> gCount{0};

void Count() {
  if (gCounting.load(std::memory_order_relaxed)) gCount.fetch_add(1, std::memory_order_relaxed);
}

#if defined(__GLIBC__)
// The executable segments of the code whose malloc calls count, kept in
// fixed storage: the check runs inside malloc.
struct CodeRange {
  std::uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 8;
CodeRange gRanges[kMaxRanges];
std::atomic<int> gRangeCount{0};

struct Wanted {
  const char* name;  // null: the main program
  int found = 0;
};

// Called by dl_iterate_phdr for each loaded module; returning 0 goes on to the next, 1 ends the
// walk. The main program is the entry with an empty name. Executable segments beyond kMaxRanges
// are left out.
int CollectRanges(dl_phdr_info* info, std::size_t, void* data) {
  auto* wanted = static_cast<Wanted*>(data);
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  const bool match = wanted->name ? std::strstr(name, wanted->name) != nullptr : name[0] == '\0';
  if (!match) return 0;
  for (int i = 0; i < info->dlpi_phnum && wanted->found < kMaxRanges; ++i) {
    const ElfW(Phdr)& p = info->dlpi_phdr[i];
    if (p.p_type != PT_LOAD || !(p.p_flags & PF_X)) continue;
    // Segment addresses are relative to where the module was loaded: base 0x1000, offset 0x200 and
    // size 0x50 give the range 0x1200 up to, but not including, 0x1250.
    const std::uintptr_t begin = info->dlpi_addr + p.p_vaddr;
    gRanges[wanted->found++] = {begin, begin + p.p_memsz};
  }
  return 1;  // the first match is the one
}

// Runs inside malloc, so it must not allocate: it reads only atomics and fixed storage. The flag
// is tested first, so calls outside a count skip the range search.
void CountIfOurs(const void* caller) {
  if (!gCounting.load(std::memory_order_relaxed)) return;
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  const int n = gRangeCount.load(std::memory_order_relaxed);
  for (int i = 0; i < n; ++i)
    if (at >= gRanges[i].begin && at < gRanges[i].end) {
      gCount.fetch_add(1, std::memory_order_relaxed);
      return;
    }
}
#endif

// Uncounted, so that operator new is one allocation, not two.
void* RawAllocate(std::size_t n) {
#if defined(__GLIBC__)
  return __libc_malloc(n);
#else
  return std::malloc(n);
#endif
}

// The same for the aligned forms, with the release that matches.
void* RawAllocateAligned(std::size_t n, std::size_t alignment) {
  // posix_memalign rejects alignments smaller than a pointer, so with 8-byte pointers a request
  // for 4 becomes 8.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
#if defined(__GLIBC__)
  return __libc_memalign(alignment, n);
#elif defined(_WIN32)
  return _aligned_malloc(n, alignment);
#else
  void* p = nullptr;
  return posix_memalign(&p, alignment, n) == 0 ? p : nullptr;
#endif
}
void RawFreeAligned(void* p) {
#if defined(_WIN32) && !defined(__GLIBC__)
  _aligned_free(p);
#else
  std::free(p);
#endif
}
}  // namespace

namespace alloc {
bool CountMallocCallsFrom(const char* libraryName) {
#if defined(__GLIBC__)
  Wanted wanted{libraryName};
  // Zero hides the old ranges while CollectRanges overwrites them. If nothing matches it stays
  // zero, and the next Start takes the main program instead.
  gRangeCount = 0;
  dl_iterate_phdr(&CollectRanges, &wanted);
  gRangeCount = wanted.found;
  return wanted.found > 0;
#else
  (void)libraryName;
  return false;
#endif
}

void Start() {
#if defined(__GLIBC__)
  if (gRangeCount.load() == 0) CountMallocCallsFrom(nullptr);
#endif
  // Reset before the flag goes up, so that no allocation counted in this run is wiped out.
  gCount = 0;
  gCounting = true;
}
long Stop() {
  gCounting = false;
  return gCount;
}
}  // namespace alloc

#if defined(__GLIBC__)
extern "C" {
void* malloc(std::size_t n) noexcept {
  // The address has to be taken here, in the replaced function itself; inside CountIfOurs it would
  // point back into this file instead of at the caller.
  CountIfOurs(__builtin_return_address(0));
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) noexcept {
  CountIfOurs(__builtin_return_address(0));
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) noexcept {
  CountIfOurs(__builtin_return_address(0));
  return __libc_realloc(p, n);
}
// The aligned allocations, with the checks and errors each one documents.
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  CountIfOurs(__builtin_return_address(0));
  // Alignment 24 with 8-byte pointers passes the first test but fails the second, as 24 & 23 is
  // 16. Errors come back as the result, with *out left untouched.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept {
  CountIfOurs(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  CountIfOurs(__builtin_return_address(0));
  return __libc_memalign(alignment, n);
}
}
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  Count();
  // A request for zero bytes becomes one, because a null result here means failure and would
  // throw.
  if (void* p = RawAllocate(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards without counting, since the single-object form already does.
void* operator new[](std::size_t n) { return operator new(n); }
// Over-aligned types come through these; the library's own forms would reach
// the C allocator from outside the code whose calls count.
void* operator new(std::size_t n, std::align_val_t alignment) {
  Count();
  if (void* p = RawAllocateAligned(n ? n : 1, static_cast<std::size_t>(alignment))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t alignment) { return operator new(n, alignment); }
void* operator new(std::size_t n, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  Count();
  // Null on failure instead of an exception, as the nothrow form promises.
  return RawAllocateAligned(n ? n : 1, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t n, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(n, alignment, tag);
}
// Plain free matches RawAllocate on every platform; the aligned forms below need RawFreeAligned,
// because Windows memory from _aligned_malloc must go back through _aligned_free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFreeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFreeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFreeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFreeAligned(p); }
#pragma GCC diagnostic pop
