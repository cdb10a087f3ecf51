#!/usr/bin/env bash
# Cross-builds the Windows plug-in (QorSand.dll), the harness and the
# Wine-capable test suites in build-win/ with mingw-w64. GLEW and GoogleTest
# are built for Windows from Debian's sources first (once; later runs reuse
# them). Extra arguments go to the build step (e.g. --target test_windows).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win"
prefix="$root/third_party/mingw"
toolchain="$root/cmake/toolchain-mingw64.cmake"
jobs="$(nproc)"

"$root/scripts/windows-glew.sh"

if [[ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  gtest_src=/usr/src/googletest
  [[ -f "$gtest_src/CMakeLists.txt" ]] ||
    { echo "windows-build: GoogleTest sources missing (Debian package googletest)" >&2; exit 1; }
  cmake -S "$gtest_src" -B "$build/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$build/googletest" --parallel "$jobs" >/dev/null
  cmake --install "$build/googletest" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs" "$@"
