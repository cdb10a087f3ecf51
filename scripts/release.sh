#!/usr/bin/env bash
# Builds the distributable files into dist/:
#   <product>-<version>-win64.zip             the stripped DLL, INSTALL.txt, LICENSE.txt
#   <product>-<version>-linux-x86_64.tar.gz   the plug-in, qsharness, qspreview, presets,
#                                             INSTALL.txt, README.txt, LICENSE.txt
# The product and version are the ones set in CMakeLists.txt. Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" package_linux
"$root/scripts/windows-build.sh" --target package_win64
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")"
product="$(sed -n 's/^QS_PRODUCT:INTERNAL=//p' "$root/build/CMakeCache.txt")"
mkdir -p "$root/dist"
for f in "$root/build/dist/$product-$version-linux-x86_64.tar.gz" "$root/build-win/dist/$product-$version-win64.zip"; do
  cp "$f" "$root/dist/"
  echo "release: $root/dist/$(basename "$f")" >&2
done
