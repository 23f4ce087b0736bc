#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, app, e2e);
# beside them, the unit and app tests again under the sanitizers and the fuzz
# tests. Fails if either run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Our own code must build without a warning here. The benchmarks are not run
# here, so they are not built either.
scripts/build.sh -DPINDOBLE_WERROR=ON -DPINDOBLE_BUILD_BENCHMARKS=OFF
# The scenarios spend most of their time waiting on X and on the program's
# timers, so the sanitizer build and run take the processors they leave
# idle, at a lower priority; their output follows the main run's.
sanitizer_log=$(mktemp "${TMPDIR:-/tmp}/pindoble-sanitizers.XXXXXX")
trap 'rm -f "$sanitizer_log"' EXIT
nice -n 10 scripts/check-sanitizers.sh >"$sanitizer_log" 2>&1 &
sanitizers=$!
main_status=0
(cd build && ctest --output-on-failure -j2 --timeout 600) || main_status=$?
sanitizer_status=0
wait "$sanitizers" || sanitizer_status=$?
echo "== unit and app tests under the sanitizers, and the fuzz tests"
cat "$sanitizer_log"
[ "$main_status" -eq 0 ] || echo "the main run failed (exit $main_status)" >&2
[ "$sanitizer_status" -eq 0 ] || echo "the sanitizer run failed (exit $sanitizer_status)" >&2
[ "$main_status" -eq 0 ] && [ "$sanitizer_status" -eq 0 ]
