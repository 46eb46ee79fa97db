#!/usr/bin/env bash
# Builds the system and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh build
cd build
ctest --output-on-failure -j"$(nproc)"
