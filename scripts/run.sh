#!/usr/bin/env bash
# Builds the system and starts the main program on the bundled knowledge base.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh run
# A first build leaves out the tests and benchmarks, which need packages that
# running does not; a folder that scripts/test.sh configured keeps them.
if [ -f build/build.ninja ]; then
  scripts/build.sh build
else
  scripts/build.sh build -DPELAM_TESTS=OFF -DPELAM_BENCH=OFF
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--headless" ]; then
  echo "Starting pelam2002 on the bundled content in its window; Ctrl-C or closing the window ends it." >&2
else
  echo "Starting pelam2002 on the bundled content: open the address it prints in a browser; Ctrl-C ends it." >&2
fi
exec build/shell/pelam2002 "$@"
