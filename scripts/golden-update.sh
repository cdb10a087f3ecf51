#!/usr/bin/env bash
# Regenerates the golden frames (tests/golden/*.png) from the code as it is.
# Only when the look is meant to change: commit the new references on their
# own, with a message that says why the look changed. Optional arguments are
# scene names (e.g. defaults debris_water) to regenerate only those.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" test_golden
filter="Scenes/GoldenFrames.*"
if [ $# -gt 0 ]; then
  filter=""
  for scene in "$@"; do filter="${filter:+$filter:}Scenes/GoldenFrames.MatchesReference/$scene"; done
fi
QS_GOLDEN_UPDATE=1 "$root/build/tests/test_golden" --gtest_filter="$filter"
