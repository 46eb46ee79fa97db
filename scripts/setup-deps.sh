#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Idempotent and quiet when everything is already installed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils python3
  imagemagick netpbm libwmf-bin
  x11-common
  pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth
  weasyprint fonts-dejavu-core poppler-utils
  libfreetype-dev
  libcurl4-openssl-dev
  desktop-file-utils shared-mime-info libglib2.0-bin x11-utils
  clang libclang-rt-dev
  wrk nginx-light
  util-linux
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup-deps.sh: run as root or install sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
