#!/usr/bin/env bash
# debian_package.sh BUILD_DIR VERSION WITH_MAN: makes the Debian package of the build with
# cpack in a temporary folder and checks its name, its control fields, its files (every
# program with its completion and, when WITH_MAN is 1, its manual page; the desktop entry,
# MIME type and icons; no generated cache), that its programs run, and lintian's verdict.
set -uo pipefail
build=$1
version=$2
with_man=$3
programs=(vantorscope idlebot dicebot botcheck vantorrecord tracechart vantorexport)
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb=$work/out/vantor_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vantor ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
# Dependencies come from the libraries the programs link.
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16 libgif7 libfreetype6 libfontconfig1; do
  field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done
field Depends | grep -q ffmpeg && fail "ffmpeg is a dependency"
field Recommends | grep -q '\bffmpeg\b' || fail "ffmpeg is not recommended"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expect() { grep -qx "$1" "$work/files" || fail "the package lacks $1"; }
for program in "${programs[@]}"; do
  expect "/usr/bin/$program"
  expect "/usr/share/bash-completion/completions/$program"
  [ "$with_man" = 1 ] && expect "/usr/share/man/man1/$program.1.gz"
done
[ "$with_man" = 1 ] && expect /usr/share/man/man5/vantor-trace.5.gz
expect /usr/share/applications/vantorscope.desktop
expect /usr/share/mime/packages/vantor-trace.xml
expect /usr/share/icons/hicolor/scalable/apps/vantorscope.svg
expect /usr/share/icons/hicolor/scalable/mimetypes/application-x-vantor-trace.svg
expect /usr/share/doc/vantor/copyright
# The caches belong to the machine: its triggers make them from every package's files.
if grep -E '(mime\.cache|/mime/(globs2?|magic|aliases|subclasses|types|icons|treemagic|XMLnamespaces|generic-icons|version)$|/mime/application/|mimeinfo\.cache|icon-theme\.cache)' "$work/files"; then
  fail "the package holds generated caches (above)"
fi
grep -q '^/usr/local' "$work/files" && fail "the package installs into /usr/local"

# The programs run from the package's files.
dpkg-deb -x "$deb" "$work/root"
for program in "${programs[@]}"; do
  out=$("$work/root/usr/bin/$program" --version 2>&1)
  [ "$out" = "$program $version" ] || fail "$program --version from the package says '$out'"
done

if command -v lintian >/dev/null; then
  # lintian leaves files of its own in the temporary folder: give it one inside ours.
  mkdir -p "$work/tmp"
  TMPDIR="$work/tmp" lintian "$deb" >"$work/lintian" 2>&1
  if grep '^E:' "$work/lintian"; then fail "lintian reports errors (above)"; fi
else
  echo "lintian is not installed: its check is skipped (bash scripts/setup.sh installs it)"
fi

((failures == 0)) && echo "$(basename "$deb") is complete"
exit $((failures > 0))
