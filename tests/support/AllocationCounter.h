#pragma once
// Counts heap allocations made between Start and Stop: every operator new
// (the aligned forms too), and with glibc every malloc, calloc, realloc,
// posix_memalign, aligned_alloc and memalign that the code under test calls
// itself (the GL driver's own bookkeeping is not the plug-in's). A program
// that uses this replaces those functions with counting forwarders.
namespace alloc {
// Whose malloc calls count: the test program's own code (the default), or
// the loaded library whose file name contains `libraryName`. False when no
// such library is loaded.
bool CountMallocCallsFrom(const char* libraryName = nullptr);
void Start();
long Stop();
}  // namespace alloc
