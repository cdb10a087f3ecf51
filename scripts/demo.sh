#!/usr/bin/env bash
# The one command that sets up a fresh Debian machine and renders the demo:
# the built-in performer dissolving into sand over one loop of the effect.
# Extra arguments go to the render tool (e.g. --set Direction=0).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QS_WITH_WINDOWS=0 "$root/scripts/deps.sh"
"$root/scripts/build.sh" qsharness
out="$root/out"
mkdir -p "$out"
"$root/build/qsharness" render --input subject --size 640x360 --fps 20 --duration 5 \
  --out "$out/demo.gif" --out "$out/demo.mp4" --out "$out/demo.png" \
  --contact-sheet "$out/demo_sheet.png" "$@"
cat >&2 <<MSG

Demo written to $out/:
  demo_sheet.png  contact sheet of evenly spaced frames
  demo.gif        animation (over a checkerboard where the picture is transparent)
  demo.mp4        the same as H.264 video
  demo.png        the last frame, with its alpha
MSG
