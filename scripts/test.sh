#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, app, e2e);
# beside them, the unit and app tests again under the sanitizers and the fuzz
# tests. Fails if either run fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# The tests run in an environment of their own, whatever machine or session
# this is started from: nothing of a desktop the caller may be in (its
# display, its session bus, its theme) reaches them, and a home of their own
# keeps anything that reads or writes one (fontconfig's cache, ccache's
# config) off the caller's. The compiler cache stays the caller's. Only
# these variables are kept; the tests' own knobs too.
if [ -z "${PINDOBLE_TEST_RUN:-}" ]; then
  source scripts/ccache-env.sh
  ccache_setup .
  run_home=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-test-run.XXXXXX")
  mkdir -p "$run_home/home" "$run_home/runtime" && chmod 700 "$run_home/runtime"
  kept=()
  while IFS= read -r name; do
    kept+=("$name=${!name}")
  done < <(compgen -e | grep -E '^(E2E_|FUZZ_|PACKAGE_|CCACHE_|DEB_BUILD_|SUDO_)' || true)
  # PINDOBLE_TEST_RUN marks every process of the run (the scenarios pass it
  # on), so that the end can tell whether one was left behind.
  exec env -i PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin" \
    USER="$(id -un)" LOGNAME="$(id -un)" SHELL=/bin/sh TERM="${TERM:-dumb}" LANG=C.UTF-8 \
    HOME="$run_home/home" XDG_RUNTIME_DIR="$run_home/runtime" TMPDIR="${TMPDIR:-/tmp}" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$run_home/no-session-bus" \
    PINDOBLE_TEST_RUN="$run_home" "${kept[@]}" \
    bash "$PWD/scripts/test.sh" "$@"
fi
run_home=$PINDOBLE_TEST_RUN
# Our own code must build without a warning here. The benchmarks are not run
# here, so they are not built either.
scripts/build.sh -DPINDOBLE_WERROR=ON -DPINDOBLE_BUILD_BENCHMARKS=OFF
# The scenarios spend most of their time waiting on X and on the program's
# timers, so the sanitizer build and run take the processors they leave
# idle, at a lower priority; their output follows the main run's.
sanitizer_log=$(mktemp "${TMPDIR:-/tmp}/pindoble-sanitizers.XXXXXX")
trap 'rm -rf "$sanitizer_log" "$run_home"' EXIT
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

# No test may leave a process behind (an X server, a window manager, a bus,
# the program): each one still running with this run's mark is named and
# ended, and the run fails. A few seconds' grace for what is on its way out.
# (This shell and its subshells carry the mark from their start; what they
# run from here on does not.)
unset PINDOBLE_TEST_RUN
leftovers() {
  local pid
  for pid in $(pgrep -u "$(id -u)" . 2>/dev/null); do
    [ "$pid" != "$$" ] && [ "$pid" != "$BASHPID" ] || continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "PINDOBLE_TEST_RUN=$run_home" &&
      echo "$pid"
  done
  return 0
}
left_status=0
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -n "$(leftovers)" ] || break
  sleep 0.5
done
left=$(leftovers)
if [ -n "$left" ]; then
  echo "== processes the tests left behind" >&2
  ps -o pid,ppid,etime,args -p "$(paste -sd, <<<"$left")" >&2 || true
  kill $left 2>/dev/null || true
  left_status=1
fi
[ "$main_status" -eq 0 ] && [ "$sanitizer_status" -eq 0 ] && [ "$left_status" -eq 0 ]
