#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, app, e2e), then
# the unit and app tests again under the sanitizers and the fuzz tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Our own code must build without a warning here. The benchmarks are not run
# here, so they are not built either.
scripts/build.sh -DPINDOBLE_WERROR=ON -DPINDOBLE_BUILD_BENCHMARKS=OFF
(cd build && ctest --output-on-failure -j2 --timeout 600)
scripts/check-sanitizers.sh
