#!/usr/bin/env bash
# Configures and builds into ./build (Release with debug info). Arguments are
# passed on to cmake's configure step, e.g. -DPINDOBLE_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build
