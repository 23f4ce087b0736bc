#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info), through
# ccache where it is installed. Arguments are passed on to cmake's configure
# step, e.g. -DPINDOBLE_WERROR=ON. PINDOBLE_BUILD_TARGET builds one target
# (and what it needs) instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
ccache_setup .
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$ccache_launcher" "$@" >/dev/null
cmake --build build ${PINDOBLE_BUILD_TARGET:+--target "$PINDOBLE_BUILD_TARGET"}
