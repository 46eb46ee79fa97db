#!/usr/bin/env bash
# Installs the Debian packages that one use of the project needs, when missing.
# Usage: scripts/setup-deps.sh [run|test|fuzz|bench]   (default: run)
#   run    building the programs and running them (scripts/run.sh)
#   test   run, and what the tests call: GoogleTest, Google Benchmark, the
#          picture decoders, a private X server, the desktop tools
#          (scripts/test.sh)
#   fuzz   test, and clang with its sanitizer runtime (scripts/fuzz.sh)
#   bench  wrk for scripts/bench_server.py (which unpacks nginx for itself)
# None of these packages starts a network service. Installing needs root or
# sudo; apt's own output shows what is fetched and unpacked.
set -euo pipefail

profile="${1:-run}"

RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev
  weasyprint fonts-dejavu-core libfreetype-dev
  desktop-file-utils shared-mime-info
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils imagemagick netpbm libwmf-bin fonts-urw-base35 poppler-utils
  xvfb xauth x11-utils libglib2.0-bin util-linux
)
FUZZ_PACKAGES=(clang libclang-rt-dev)
BENCH_PACKAGES=(wrk)

case "$profile" in
  run) wanted=("${RUN_PACKAGES[@]}") ;;
  test) wanted=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  fuzz) wanted=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}") ;;
  bench) wanted=("${BENCH_PACKAGES[@]}") ;;
  *)
    echo "usage: scripts/setup-deps.sh [run|test|fuzz|bench]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${wanted[@]}"; do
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
echo "setup-deps.sh: installing for '$profile': ${missing[*]}" >&2
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup-deps.sh: installed." >&2
