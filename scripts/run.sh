#!/usr/bin/env bash
# Installs what is missing, builds the program (only the program: no tests,
# no benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== checking the packages Pindoble needs (apt-get installs what is missing)"
scripts/install-deps.sh
echo "== building Pindoble into ./build"
PINDOBLE_BUILD_TARGET=pindoble scripts/build.sh
echo "== starting build/src/pindoble"
exec build/src/pindoble
