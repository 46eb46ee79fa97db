#!/usr/bin/env bash
# Configures and builds the project into a build folder, showing the build's
# progress; fails when either fails.
# Usage: scripts/build.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
# Configuring again is cheap and applies the options given now to an existing folder.
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  echo "build.sh: configuring $dir" >&2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
echo "build.sh: building $dir" >&2
cmake --build "$dir" -- -j"$(nproc)"
