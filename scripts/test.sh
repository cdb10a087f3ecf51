#!/usr/bin/env bash
# The one command that sets up a fresh Debian machine and runs every test:
# the Linux build under ctest, then the Windows DLL cross-built with mingw-w64
# and tested under Wine (skip that half with QS_WITH_WINDOWS=0).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 900)
if [[ "${QS_WITH_WINDOWS:-1}" != 0 ]]; then
  "$root/scripts/windows-test.sh"
fi
