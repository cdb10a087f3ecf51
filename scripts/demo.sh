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
# The same performer with debris: pieces of the picture break off the moving
# edges and fall to the floor, with the studio relief light on.
"$root/build/qsharness" render --input subject --size 640x360 --fps 15 --duration 3 \
  --set Material="Sand Dust" --set Debris=1 --set Studio_3D=0.8 \
  --out "$out/debris.gif" --out "$out/debris.mp4" \
  --contact-sheet "$out/debris_sheet.png" "$@"
# A shipped preset: the same look "qspreview --preset" shows live.
"$root/build/qsharness" render --preset "$root/presets/slow-drift.preset" --size 640x360 --fps 15 --duration 4 \
  --out "$out/slow_drift.gif" --contact-sheet "$out/slow_drift_sheet.png" "$@"
cat >&2 <<MSG

Demo written to $out/:
  demo_sheet.png  contact sheet of evenly spaced frames
  demo.gif        animation (over a checkerboard where the picture is transparent)
  demo.mp4        the same as H.264 video
  demo.png        the last frame, with its alpha
  debris_sheet.png, debris.gif, debris.mp4
                  the performer with "Sand Dust" debris and studio 3D light
  slow_drift_sheet.png, slow_drift.gif
                  the shipped preset presets/slow-drift.preset
MSG
