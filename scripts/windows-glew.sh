#!/usr/bin/env bash
# Builds GLEW for the Windows plug-in from Debian's source package, as a static
# library (GLEW_STATIC) with the mingw-w64 compiler, into third_party/mingw/.
# Nothing prebuilt is taken from anywhere: the source comes through apt, and the
# result is cached, so later runs return at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tp="$root/third_party"
prefix="$tp/mingw"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar

if [[ -f "$prefix/lib/libglew32.a" && -f "$prefix/lib/cmake/GLEW/GLEWConfig.cmake" ]]; then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# apt needs a source entry for the main archive. Derive it from the binary
# entry already configured, so the machine's own mirror is used.
has_deb_src() {
  grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! has_deb_src; then
  src_entry=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    # First deb822 stanza whose URI is the main archive (not security/updates).
    src_entry="$(awk '
      BEGIN { RS=""; FS="\n" }
      {
        uri=""; keep=""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) uri = $i
        }
        if (uri ~ /debian\/?[[:space:]]*$/ && uri !~ /security/) {
          for (i = 1; i <= NF; i++) {
            line = $i
            if (line ~ /^#/) continue
            if (line ~ /^Types:/) line = "Types: deb-src"
            keep = keep line "\n"
          }
          printf "%s", keep
          exit
        }
      }' "$f")"
    [[ -n "$src_entry" ]] && break
  done
  if [[ -n "$src_entry" ]]; then
    printf '%s\n' "$src_entry" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/main-src.sources >/dev/null
  elif [[ -f /etc/apt/sources.list ]]; then
    grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -v security | head -n 1 |
      sed 's/^deb[[:space:]]/deb-src /' | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/main-src.list >/dev/null
  fi
  has_deb_src || { echo "windows-glew: no Debian source entry could be set up" >&2; exit 1; }
  "${sudo_cmd[@]}" apt-get update -q
fi

mkdir -p "$tp"
srcdir="$(find "$tp" -maxdepth 1 -type d -name 'glew-*' | sort | tail -n 1)"
if [[ -z "$srcdir" || ! -f "$srcdir/src/glew.c" ]]; then
  (cd "$tp" && apt-get source -q glew)
  srcdir="$(find "$tp" -maxdepth 1 -type d -name 'glew-*' | sort | tail -n 1)"
fi
[[ -f "$srcdir/src/glew.c" && -f "$srcdir/include/GL/glew.h" ]] ||
  { echo "windows-glew: unexpected layout of the GLEW source in $srcdir" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$cc" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$srcdir/include" -c "$srcdir/src/glew.c" -o "$work/glew.o"
mkdir -p "$prefix/lib/cmake/GLEW" "$prefix/include/GL"
cp "$srcdir"/include/GL/*.h "$prefix/include/GL/"
rm -f "$prefix/lib/libglew32.a"
"$ar" rcs "$prefix/lib/libglew32.a" "$work/glew.o"

# A package config, found before any other GLEW by the cross build.
cat >"$prefix/lib/cmake/GLEW/GLEWConfig.cmake" <<'CFG'
get_filename_component(_glew_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET GLEW::GLEW)
  add_library(GLEW::GLEW STATIC IMPORTED)
  set_target_properties(GLEW::GLEW PROPERTIES
    IMPORTED_CONFIGURATIONS RELEASE
    IMPORTED_LOCATION "${_glew_prefix}/lib/libglew32.a"
    IMPORTED_LOCATION_RELEASE "${_glew_prefix}/lib/libglew32.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_glew_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "GLEW_STATIC"
    INTERFACE_LINK_LIBRARIES "opengl32")
endif()
set(GLEW_FOUND TRUE)
CFG
echo "windows-glew: built $(basename "$srcdir") into third_party/mingw" >&2
