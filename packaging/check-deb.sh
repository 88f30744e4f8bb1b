#!/usr/bin/env bash
# Builds the .deb from a build folder and checks it: its control fields, its file list against
# layout.txt (binary in /usr/games), the desktop entry (desktop-file-validate), the metainfo
# (appstreamcli validate-tree, which also finds the desktop entry and icons), the whole package
# (lintian). Fails on any error; prints the validators' warnings. With --install (as root, on a
# machine that may change: CI), also installs it with apt-get, runs the installed game headless
# from another folder, and removes it again. A build with the score server also makes
# tiltorbit-scores_*.deb, checked by scores/check-scores-deb.sh the same way (its unit with
# systemd-analyze verify; installed, the service's program serving from its own folder).
#   check-deb.sh BUILD_DIR [--install]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
install="${2:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }
# Two checks on one machine (two CI runs side by side) would install, run and remove the same
# packages between each other's steps: the installing check holds a lock for its whole length.
if [ "$install" = --install ] && [ -z "${TILT_PACKAGE_LOCK:-}" ]; then
  exec 9>/run/lock/tiltorbit-check-deb.lock
  flock -w 3600 9 || fail "another package check held /run/lock/tiltorbit-check-deb.lock for an hour"
  export TILT_PACKAGE_LOCK=held
fi

rm -f "$build"/tiltorbit_*.deb "$build"/tiltorbit-scores_*.deb
(cd "$build" && cpack -G DEB >"$tmp/cpack.log") || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/tiltorbit_*.deb)
deb="${debs[0]}"
[ -s "$deb" ] || fail "cpack made no .deb"
echo "check-deb: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tiltorbit ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libchipmunk7 libpugixml1v5; do
  field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$tmp/list"
while read -r f; do
  case "$f" in ''|'#'*) continue ;; esac
  [ "$f" = bin/tiltorbit ] && f=games/tiltorbit
  grep -qx "usr/$f" "$tmp/list" || fail "missing from the .deb: /usr/$f"
done <"$here/layout.txt"
if grep -v '^usr/' "$tmp/list" | grep -q .; then fail "files outside /usr: $(grep -v '^usr/' "$tmp/list")"; fi

dpkg-deb -x "$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/tiltorbit.desktop" || fail "desktop-file-validate"
# appstreamcli fails on warnings too; only its errors fail here (docs/packaging.md lists the
# warning it gives and why).
appstreamcli validate-tree --no-net "$tmp/root" >"$tmp/appstream.txt" 2>&1 || true
cat "$tmp/appstream.txt"
if grep -q '^ *E:' "$tmp/appstream.txt"; then fail "appstreamcli reports errors"; fi
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || true
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
if grep -q '^E:' "$tmp/lintian.txt"; then fail "lintian reports errors"; fi

scores_debs=("$build"/tiltorbit-scores_*.deb)
if [ -e "${scores_debs[0]}" ]; then
  bash "$here/scores/check-scores-deb.sh" "${scores_debs[0]}" "$deb" "$install"
fi

if [ "$install" = --install ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 install -y "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install failed"; }
  mkdir "$tmp/elsewhere"
  cd "$tmp/elsewhere"
  status=0
  /usr/games/tiltorbit --version || status=1
  /usr/games/tiltorbit --headless --autoplay --seed 5 --frames 240 --screenshot shot.png \
    2>stderr.txt || { cat stderr.txt >&2; status=1; }
  [ -s shot.png ] || status=1
  [ -f /usr/share/applications/tiltorbit.desktop ] || status=1
  # The menu entry runs "tiltorbit" from the session's PATH, which holds /usr/games on Debian.
  [ "$(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games command -v tiltorbit)" = \
    /usr/games/tiltorbit ] || status=1
  cd /
  apt-get -o DPkg::Lock::Timeout=600 remove -y tiltorbit >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; status=1; }
  [ "$status" -eq 0 ] || fail "the installed package did not run"
  echo "check-deb: installed with apt-get, ran from another folder, removed"
fi
echo "check-deb: no errors"
