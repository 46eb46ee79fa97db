#!/usr/bin/env bash
# Builds the system and starts the main program on the bundled knowledge base.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh build
if [ -x build/shell/pelam2002 ]; then
  exec build/shell/pelam2002 "$@"
fi
echo "The main program is not built yet: only the foundation library exists so far."
