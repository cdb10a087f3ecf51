#!/usr/bin/env bash
# The one command that sets up a fresh Debian machine and renders the demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QS_WITH_WINDOWS=0 "$root/scripts/deps.sh"
"$root/scripts/build.sh"
mkdir -p "$root/out"
"$root/build/qsharness" render --out "$root/out/demo.png" "$@"
echo "Demo written to out/demo.png" >&2
