#include <cstdio>
int main() { std::puts("qsharness: not yet"); return 0; }
