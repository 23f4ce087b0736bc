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
if [ "$main_status" -ne 0 ]; then
  # Said again last, where a log cut to its end still shows it: which tests
  # failed in the main run, and the end of each one's output.
  echo "== the main run's failures again"
  failed=build/Testing/Temporary/LastTestsFailed.log
  [ -f "$failed" ] && cut -d: -f2- "$failed" | while read -r name; do
    echo "-- $name"
    awk -v name="$name" '
      /^[0-9]+\/[0-9]+ Test: / { t = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", t); inside = (t == name) }
      inside { print }
      inside && /^<end of output>/ { inside = 0 }' build/Testing/Temporary/LastTest.log | tail -n 60
  done
  echo "the main run failed (exit $main_status)" >&2
fi
[ "$sanitizer_status" -eq 0 ] || echo "the sanitizer run failed (exit $sanitizer_status)" >&2
[ "$main_status" -eq 0 ] && [ "$sanitizer_status" -eq 0 ]
