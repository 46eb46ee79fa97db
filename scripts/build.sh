#!/usr/bin/env bash
# Configures and builds the project into a build folder; fails when either fails.
# Usage: scripts/build.sh [build-dir] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
# Configuring again is cheap and applies the options given now to an existing folder.
if [ ! -f "$dir/build.ninja" ] || [ $# -gt 0 ]; then
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
fi
cmake --build "$dir" -- -j"$(nproc)" | { grep -v '^\[' || true; }
