#pragma once
// Counts operator new calls made between Start and Stop (this test program
// replaces the global allocation functions).
namespace alloc {
void Start();
long Stop();
}  // namespace alloc
