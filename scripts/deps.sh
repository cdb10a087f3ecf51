#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and
# only those that are missing, without asking questions.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libglew-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
          libgtest-dev glslang-tools ffmpeg libstb-dev libcli11-dev
          libglfw3-dev libimgui-dev xvfb xauth)
if [[ "${QS_WITH_WINDOWS:-1}" == 1 ]]; then
  packages+=(mingw-w64 wine wine64 dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
