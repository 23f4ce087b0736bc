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
source "$(dirname "$0")/lib.sh"

build_dir=$(cd "${1:?usage: package_test.sh <build-dir>}" && pwd)

e2e_private_env
scratch=$e2e_scratch

# --- build the package --------------------------------------------------
echo "== cpack -G DEB"
(cd "$build_dir" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1 ||
  e2e_fail "cpack failed"

arch=$(dpkg --print-architecture)
shopt -s nullglob
debs=("$scratch"/out/*.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || e2e_fail "expected one .deb, found: ${debs[*]:-none}"
deb=${debs[0]}
[ "$(basename "$deb")" = "pindoble_1.0.0.0_${arch}.deb" ] ||
  e2e_fail "unexpected package file name $(basename "$deb")"

# --- control fields ----------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pindoble ] || e2e_fail "Package is '$(field Package)'"
[ "$(field Version)" = 1.0.0.0 ] || e2e_fail "Version is '$(field Version)'"
[ "$(field Section)" = editors ] || e2e_fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$arch" ] || e2e_fail "Architecture is '$(field Architecture)'"

depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -Eq "(^|, )$lib( |,|$)" <<<"$depends" || e2e_fail "Depends lacks $lib: $depends"
done

# Every dependency dpkg-shlibdeps worked out is a real package that is
# installed here in a version that satisfies it.
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  alternative=${clause%%|*}
  name=$(awk '{print $1}' <<<"$alternative")
  installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) ||
    e2e_fail "dependency $name is not a known package"
  [[ $installed == "install ok installed "* ]] || e2e_fail "dependency $name is not installed"
  if [[ $alternative =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
    op=${BASH_REMATCH[1]}
    want=${BASH_REMATCH[2]// /}
    case $op in '>=') op=ge ;; '<=') op=le ;; '=') op=eq ;; '>>') op=gt ;; '<<') op=lt ;; esac
    dpkg --compare-versions "${installed##* }" "$op" "$want" ||
      e2e_fail "installed $name ${installed##* } does not satisfy $alternative"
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
  grep -qxF "$path" "$scratch/contents.txt" || e2e_fail "package lacks $path"
done
if grep -vE '^\./(usr/?|usr/(bin|share)(/.*)?)$' "$scratch/contents.txt" >"$scratch/stray.txt"; then
  e2e_fail "package holds files outside /usr/bin and /usr/share: $(tr '\n' ' ' <"$scratch/stray.txt")"
fi

# --- unpack into a scratch root and start the installed program ----------
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
APP_BIN="$root/usr/bin/pindoble"
[ -x "$APP_BIN" ] || e2e_fail "$APP_BIN is not executable"
# The packaged program must find its libraries on the system, not in the
# build tree.
if readelf -d "$APP_BIN" | grep -Eq 'R(UN)?PATH'; then
  e2e_fail "the packaged program carries a run path: $(readelf -d "$APP_BIN" | grep -E 'R(UN)?PATH')"
fi

e2e_start_x
echo "== Xvfb on $DISPLAY"

# Started with nothing of the caller's environment (in_session), so it can
# only rely on what the system provides.
app_start in_session
hex_wid=$(printf '0x%08x' "$WID")
[ "$(xprop -id "$WID" WM_CLASS)" = 'WM_CLASS(STRING) = "pindoble", "pindoble"' ] ||
  e2e_fail "unexpected $(xprop -id "$WID" WM_CLASS)"
wmctrl -l | grep -qi "^$hex_wid .*Pindoble" ||
  e2e_fail "the window manager does not list a Pindoble window ($hex_wid)"
xprop -id "$WID" _NET_WM_ICON | grep -q 'Icon (32 x 32)' ||
  e2e_fail "the window does not carry the 32 x 32 application icon"
echo "== window $hex_wid mapped"

# --- close it as a user would, through the window manager ----------------
app_close_wm
[ "$APP_STATUS" -eq 0 ] || e2e_fail "pindoble exited with status $APP_STATUS"

[ -s "$INI" ] || e2e_fail "$INI was not written"
grep -q '^\[pindoble\]' "$INI" || e2e_fail "$INI has no [pindoble] section"
for key in ontop title keep width height left top font tabcount tabnum; do
  grep -q "^$key=" "$INI" || e2e_fail "$INI lacks $key"
done
[ -f "$(sheet_file 0)" ] || e2e_fail "the shown sheet was not stored"
[ -z "$(ls -A "$HOME")" ] || e2e_fail "the program wrote into HOME: $(ls -A "$HOME")"

echo "PASS: package $(basename "$deb") installs, starts, maps its window and closes cleanly"
