#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git clang-format ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev libicu-dev libtomlplusplus-dev nlohmann-json3-dev
  libxlsxwriter-dev libpugixml-dev libexpat1-dev libarchive-dev
  libcurl4-openssl-dev libsodium-dev libnotify-dev
  python3 python3-aiosmtpd python3-openpyxl openssl unzip
  chromium chromium-driver xvfb xauth util-linux
  g++-mingw-w64-x86-64-posix wine wine64
  libglfw3-dev libvulkan-dev mesa-vulkan-drivers libgl-dev libgl1-mesa-dri libx11-dev
  libfreetype-dev libstb-dev fonts-dejavu-core fonts-noto-color-emoji x11-utils
  libgtk-3-dev xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Sources built in-tree (git-ignored .deps/).
"$(dirname "$0")/fetch_imgui.sh"
