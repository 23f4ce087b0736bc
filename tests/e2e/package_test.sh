#!/usr/bin/env bash
# Builds the Debian package with CPack, checks what it holds and what it
# depends on, unpacks it into a scratch root, starts the unpacked program
# under Xvfb with openbox and checks that its window maps and that closing it
# stores the settings. Everything lives in one scratch folder that is removed
# at the end, however the test ends; nothing is installed on the machine.
#
#   tests/e2e/package_test.sh <build-dir>
#
# Needs: cpack, dpkg-deb, dpkg-shlibdeps (dpkg-dev), Xvfb, openbox, xdotool,
# wmctrl, xprop (x11-utils), readelf (binutils).
set -euo pipefail

build_dir=$(cd "${1:?usage: package_test.sh <build-dir>}" && pwd)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-package.XXXXXX")
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup() {
  local pid
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$scratch"/*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Polls a command until it succeeds; fails after about $1 seconds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 10))
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# --- build the package --------------------------------------------------
echo "== cpack -G DEB"
(cd "$build_dir" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed"

arch=$(dpkg --print-architecture)
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, found: ${debs[*]:-none}"
deb=${debs[0]}
[ "$(basename "$deb")" = "pindoble_1.0.0.0_${arch}.deb" ] ||
  fail "unexpected package file name $(basename "$deb")"

# --- control fields ----------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pindoble ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0.0.0 ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = editors ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"

depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# Every dependency dpkg-shlibdeps worked out is a real package that is
# installed here in a version that satisfies it.
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  alternative=${clause%%|*}
  name=$(awk '{print $1}' <<<"$alternative")
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) ||
    fail "dependency $name is not a known package"
  [[ $installed == "install ok installed "* ]] || fail "dependency $name is not installed"
  if [[ $alternative =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
    op=${BASH_REMATCH[1]}
    want=${BASH_REMATCH[2]// /}
    case $op in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; esac
    dpkg --compare-versions "${installed##* }" "$op" "$want" ||
      fail "installed $name ${installed##* } does not satisfy $alternative"
  fi
done

# --- contents -----------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $NF}' >"$scratch/contents.txt"
for path in \
  ./usr/bin/pindoble \
  ./usr/share/applications/pindoble.desktop \
  ./usr/share/icons/hicolor/32x32/apps/pindoble.png \
  ./usr/share/icons/hicolor/scalable/apps/pindoble.svg \
  ./usr/share/metainfo/io.github.pindoble.pindoble.metainfo.xml \
  ./usr/share/man/man1/pindoble.1.gz; do
  grep -qxF "$path" "$scratch/contents.txt" || fail "package lacks $path"
done
if grep -vE '^\./(usr/?|usr/(bin|share)(/.*)?)$' "$scratch/contents.txt" >"$scratch/stray.txt"; then
  fail "package holds files outside /usr/bin and /usr/share: $(tr '\n' ' ' <"$scratch/stray.txt")"
fi

# --- unpack into a scratch root and start the installed program ----------
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
app="$root/usr/bin/pindoble"
[ -x "$app" ] || fail "$app is not executable"
# The packaged program must find its libraries on the system, not in the
# build tree.
if readelf -d "$app" | grep -Eq 'R(UN)?PATH'; then
  fail "the packaged program carries a run path: $(readelf -d "$app" | grep -E 'R(UN)?PATH')"
fi

mkdir -p "$scratch"/{home,config,state,cache,tmp,runtime}
chmod 700 "$scratch/runtime"

: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 "Xvfb to report its display" test -s "$scratch/display"
display=":$(head -n1 "$scratch/display")"
echo "== Xvfb on $display"

in_session() {
  env -i PATH="/usr/bin:/bin" LANG=C.UTF-8 DISPLAY="$display" \
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    TMPDIR="$scratch/tmp" "$@"
}

in_session openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
wait_for 10 "openbox to manage the screen" in_session wmctrl -m

in_session QT_QPA_PLATFORM=xcb "$app" >"$scratch/pindoble.log" 2>&1 &
app_pid=$!

find_window() { in_session xdotool search --onlyvisible --classname '^pindoble$'; }
wait_for 10 "the Pindoble window to map" find_window
wid=$(find_window | head -n1)
hex_wid=$(printf '0x%08x' "$wid")
in_session wmctrl -l | grep -qi "^$hex_wid .*Pindoble" ||
  fail "the window manager does not list a Pindoble window ($hex_wid)"
[ "$(in_session xprop -id "$wid" WM_CLASS)" = 'WM_CLASS(STRING) = "pindoble", "pindoble"' ] ||
  fail "unexpected $(in_session xprop -id "$wid" WM_CLASS)"
in_session xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (32 x 32)' ||
  fail "the window does not carry the 32 x 32 application icon"
echo "== window $hex_wid mapped"

# --- close it as a user would, through the window manager ----------------
in_session wmctrl -i -c "$hex_wid"
wait_for 10 "pindoble to exit after the close request" bash -c "! kill -0 $app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "pindoble exited with status $status"

ini="$scratch/config/pindoble/control.ini"
[ -s "$ini" ] || fail "$ini was not written"
grep -q '^\[pindoble\]' "$ini" || fail "$ini has no [pindoble] section"
for key in ontop title keep width height left top font tabcount tabnum; do
  grep -q "^$key=" "$ini" || fail "$ini lacks $key"
done
[ -f "$scratch/state/pindoble/0.pnb" ] || fail "the shown sheet was not stored"
[ -z "$(ls -A "$scratch/home")" ] || fail "the program wrote into HOME: $(ls -A "$scratch/home")"

echo "PASS: package $(basename "$deb") installs, starts, maps its window and closes cleanly"
