#!/usr/bin/env bash
# Builds the Debian source and binary packages as Debian does (dpkg-source,
# dpkg-buildpackage with Debian's compiler flags, the unit tests run during
# the build), checks them with lintian, checks that the program is hardened,
# checks what the package holds and depends on, unpacks it into a scratch
# root, starts the unpacked program under Xvfb with openbox and checks that
# its window maps and that closing it stores the settings. Nothing is
# installed on the machine.
#
#   tests/e2e/package_test.sh <source-dir> <build-dir>
#
# dpkg-buildpackage writes its results beside the tree it builds, so it
# builds a copy of the sources in <build-dir>/deb-package; the packages and
# the logs (build.log, lintian.log, hardening.log) stay there after the run.
#
# Needs: dpkg-dev, debhelper, lintian, devscripts (hardening-check), blhc,
# the package's Build-Depends, Xvfb, openbox, xdotool, wmctrl, xprop
# (x11-utils), readelf (binutils).
source "$(dirname "$0")/lib.sh"

source_dir=$(cd "${1:?usage: package_test.sh <source-dir> <build-dir>}" && pwd)
build_dir=$(cd "${2:?usage: package_test.sh <source-dir> <build-dir>}" && pwd)

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
work="$build_dir/deb-package"
tree="$work/pindoble-$version"

# The compiler cache of the caller, kept when HOME moves below (and again
# in the package build, which gives HOME a folder of its own).
source "$source_dir/scripts/ccache-env.sh"
ccache_setup "$build_dir"
e2e_private_env

# --- a copy of the sources ------------------------------------------------
# The files git knows of (new ones too, ignored ones not); without git,
# everything but build folders.
rm -rf "$work"
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard) |
    while IFS= read -r -d '' f; do
      if [ -e "$source_dir/$f" ]; then printf '%s\0' "$f"; fi
    done | (cd "$source_dir" && xargs -0 cp --parents -t "$tree")
else
  tar -C "$source_dir" --exclude-vcs --exclude='./build*' --exclude='./obj-*' \
    --exclude="./${build_dir#"$source_dir"/}" -cf - . | tar -C "$tree" -xf -
fi
[ -x "$tree/debian/rules" ] || e2e_fail "the copy in $tree has no executable debian/rules"

# show_log <file>: the end of a log, for a failure.
show_log() { e2e_log "--- $1"; tail -n 40 "$1" >&2; }

# --- the source package -----------------------------------------------------
echo "== dpkg-source --build"
(cd "$work" && dpkg-source --build "pindoble-$version") >"$work/source.log" 2>&1 ||
  { show_log "$work/source.log"; e2e_fail "dpkg-source failed"; }
dsc="$work/pindoble_$version.dsc"
[ -f "$dsc" ] || e2e_fail "no $(basename "$dsc")"
[ "$(grep '^Format:' "$dsc")" = "Format: 3.0 (native)" ] || e2e_fail "$(basename "$dsc") is not 3.0 (native)"

# --- the binary package -------------------------------------------------------
# Its temporary files stay in the build folder too. The unit tests hand some
# of theirs to an unprivileged user, who must be able to reach them: the
# private scratch folder (0700) would not let them. It compiles through
# ccache where that is installed: the copy's paths hash as relative to the
# build folder, so a run after the first compiles only what changed. It
# uses PACKAGE_JOBS processors (default: all; the suite gives it one).
echo "== dpkg-buildpackage -us -uc -b"
mkdir -p "$work/tmp"
(cd "$tree" && TMPDIR="$work/tmp" CMAKE_CXX_COMPILER_LAUNCHER="$ccache_launcher" \
  DEB_BUILD_OPTIONS="parallel=${PACKAGE_JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 ||
  { show_log "$work/build.log"; e2e_fail "dpkg-buildpackage failed"; }

deb="$work/pindoble_${version}_${arch}.deb"
changes="$work/pindoble_${version}_${arch}.changes"
[ -f "$deb" ] || e2e_fail "no $(basename "$deb") in $work: $(ls "$work")"
[ -f "$changes" ] || e2e_fail "no $(basename "$changes") in $work"

# The unit tests ran during the build, and passed.
grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$work/build.log" ||
  { show_log "$work/build.log"; e2e_fail "the package build ran no unit tests"; }
grep -q 'Test project .*/obj-' "$work/build.log" ||
  e2e_fail "the unit tests did not run in the package's build folder"

# The compiler and the linker saw Debian's hardening flags.
blhc --bindnow "$work/build.log" >"$work/blhc.log" 2>&1 ||
  { show_log "$work/blhc.log"; e2e_fail "blhc finds missing hardening flags in the build log"; }

# --- lintian: no error and no warning -------------------------------------------
echo "== lintian"
lintian --fail-on error,warning --display-info "$dsc" "$changes" >"$work/lintian.log" 2>&1 ||
  { show_log "$work/lintian.log"; e2e_fail "lintian reports errors or warnings"; }
cat "$work/lintian.log"

# --- control fields ------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pindoble ] || e2e_fail "Package is '$(field Package)'"
project_version=$(sed -n 's/^project(pindoble VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$project_version" ] || e2e_fail "CMakeLists.txt names no project VERSION"
[ "$(field Version)" = "$project_version" ] ||
  e2e_fail "Version is '$(field Version)', the project's is $project_version"
[ "$(field Section)" = editors ] || e2e_fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$arch" ] || e2e_fail "Architecture is '$(field Architecture)'"
[ "$(field Recommends)" = fonts-liberation ] || e2e_fail "Recommends is '$(field Recommends)'"

depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libx11-6 libxft2; do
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
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents.txt"
# What the install puts below /usr, and the two files debhelper adds.
grep -qv '^#' "$source_dir/data/installed-files" || e2e_fail "data/installed-files lists no path"
while IFS= read -r path; do
  grep -qxF "./usr/$path" "$work/contents.txt" || e2e_fail "package lacks ./usr/$path"
done < <(grep -v '^#' "$source_dir/data/installed-files"
         printf '%s\n' share/doc/pindoble/copyright share/doc/pindoble/changelog.gz)
if grep -vE '^\./((usr/?|usr/(bin|share)(/.*)?))?$' "$work/contents.txt" >"$work/stray.txt"; then
  e2e_fail "package holds files outside /usr/bin and /usr/share: $(tr '\n' ' ' <"$work/stray.txt")"
fi

# --- unpack into a scratch root -------------------------------------------
root="$e2e_scratch/root"
dpkg-deb -x "$deb" "$root"
APP_BIN="$root/usr/bin/pindoble"
[ -x "$APP_BIN" ] || e2e_fail "$APP_BIN is not executable"
cmp -s "$root/usr/share/doc/pindoble/copyright" "$source_dir/debian/copyright" ||
  e2e_fail "the package's copyright file is not debian/copyright"
# The packaged program must find its libraries on the system, not in the
# build tree.
if readelf -d "$APP_BIN" | grep -Eq 'R(UN)?PATH'; then
  e2e_fail "the packaged program carries a run path: $(readelf -d "$APP_BIN" | grep -E 'R(UN)?PATH')"
fi
# PIE, stack protector, fortified functions, full RELRO and BIND_NOW. Not
# control-flow protection: Debian 12's C start files carry no CET note, so
# no program linked there is marked with it.
hardening-check --nocfprotection "$APP_BIN" >"$work/hardening.log" 2>&1 ||
  { show_log "$work/hardening.log"; e2e_fail "the packaged program is not hardened"; }
cat "$work/hardening.log"

# --- start the installed program ----------------------------------------------
e2e_start_x
echo "== Xvfb on $DISPLAY"

# Started with nothing of the caller's environment (in_session), so it can
# only rely on what the system provides; and with no session bus at all, as
# outside a desktop session: where dbus-x11 is installed, Qt's accessibility
# bridge then autolaunches one through dbus-launch, which writes ~/.dbus. A
# trace of the file calls tells the program's own writes from the bus's.
# The tracer runs detached (-D), so that the program's end is not held up
# by a bus it left running: that bus ends with the X server.
home_trace="$e2e_scratch/home-writes.trace"
app_start in_session env -u DBUS_SESSION_BUS_ADDRESS \
  strace -D -f -qq -y -o "$home_trace" \
  -e trace=execve,clone,clone3,fork,vfork,chdir,fchdir,open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,unlinkat,rmdir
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
home_writes=$(python3 "$(dirname "$0")/home_writes.py" "$home_trace" "$HOME") ||
  e2e_fail "the program wrote into HOME: $(grep '^program ' <<<"$home_writes" | cut -d' ' -f2- | tr '\n' ' ')"
# What is in HOME now must all be the bus's (its top-level names).
bus_entries=$(sed -n "s|^bus $HOME/\([^/]*\).*|\1|p" <<<"$home_writes" | sort -u)
strays=$(ls -A "$HOME" | grep -vxF -f <(printf '%s\n' "$bus_entries" | grep .) || true)
[ -z "$strays" ] || e2e_fail "something other than a session bus wrote into HOME: $strays"
[ -z "$bus_entries" ] ||
  echo "note: a session bus that dbus-launch autolaunched wrote into HOME ($(echo $bus_entries)); the program itself wrote nothing there"

# The built tree is large; the packages and logs stay.
rm -rf "$tree"
echo "PASS: package $(basename "$deb") builds the Debian way, is lintian clean and hardened, starts, maps its window and closes cleanly"
