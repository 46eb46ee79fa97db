#!/usr/bin/env bash
# Builds the system with its tests and benchmarks and runs every test, each
# named as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh test
scripts/build.sh build -DPELAM_TESTS=ON -DPELAM_BENCH=ON
cd build
ctest --output-on-failure -j"$(nproc)"
