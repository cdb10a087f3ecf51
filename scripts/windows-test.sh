#!/usr/bin/env bash
# Builds the Windows plug-in and its Wine-capable test suites (see
# windows-build.sh) and runs them under Wine on a virtual X display, with a
# Wine prefix of their own inside build-win/. Exits non-zero when anything
# fails. Extra arguments go to ctest (e.g. -R test_windows).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-win"

"$root/scripts/windows-build.sh"

export WINEPREFIX="$build/wine"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: the tests need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page from the Unix locale: C.UTF-8 gives 1252 (as
# on a western Windows), which the path cases are written for, and UTF-8
# file names on the Unix side, which the non-ASCII folders need.
export LC_ALL=C.UTF-8
unset DISPLAY

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  echo "windows-test: creating the Wine prefix (once)" >&2
  xvfb-run -a wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
  [[ -f "$WINEPREFIX/system.reg" ]] || { echo "windows-test: Wine prefix set-up failed" >&2; exit 1; }
fi

# Wine links the user's shell folders (Documents among them) to the real home
# folder; the tests write there, so the prefix gets folders of its own.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [[ -L "$link" ]]; then
    rm -f "$link"
    mkdir -p "$link"
  fi
done

# One Wine server for the whole run (a new one per test program costs
# seconds each); it is ended below. Wine's background services start with the
# first program and keep the standard streams they were given, so a harmless
# first program starts them before ctest, which would otherwise wait for the
# first test's output pipe to close until its time-out.
wineserver --persistent
status=0
xvfb-run -a bash -c 'wine cmd /c exit </dev/null >/dev/null 2>&1; ctest "$@"' ctest \
  --test-dir "$build" --output-on-failure --timeout 900 "$@" || status=$?
# The prefix's server outlives the last program by a few seconds; end it now
# so nothing keeps running after the tests.
wineserver --kill >/dev/null 2>&1 || true
exit "$status"
