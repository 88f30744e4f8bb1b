#!/usr/bin/env bash
# Checks the score server's .deb (called by packaging/check-deb.sh): its control fields and
# conffiles, its file list against layout.txt (etc/ at /etc, the rest under /usr), the unit
# (systemd-analyze verify, run on a copy whose ExecStart is the package's own binary), the
# manual page against --help (the same flags), and lintian; fails on any error. With --install
# (as root, on a machine that may change: CI) it also installs it beside the game's .deb with
# apt-get, verifies the installed unit, runs the installed program from another folder (it
# finds the game's assets, serves, answers its health and metrics, backs its database up) and
# purges both packages again.
#   check-scores-deb.sh SCORES_DEB GAME_DEB [--install]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
deb="$1"
game_deb="$2"
install="${3:-}"
tmp="$(mktemp -d)"
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check-scores-deb: $*" >&2; exit 1; }
# Two checks on one machine (two CI runs side by side) would install, run and remove the same
# packages between each other's steps: the installing check holds a lock for its whole length.
if [ "$install" = --install ] && [ -z "${TILT_PACKAGE_LOCK:-}" ]; then
  exec 9>/run/lock/tiltorbit-check-deb.lock
  flock -w 3600 9 || fail "another package check held /run/lock/tiltorbit-check-deb.lock for an hour"
  export TILT_PACKAGE_LOCK=held
fi
echo "check-scores-deb: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tiltorbit-scores ] || fail "Package: $(field Package)"
version="$(dpkg-deb -f "$game_deb" Version)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the game's is $version"
for dep in "tiltorbit (= $version)" libsqlite3-0 libpqxx libcpp-httplib libssl3; do
  field Depends | grep -qF "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
field Depends | grep -q libsdl2 && fail "the server depends on SDL itself: $(field Depends)"
[ -n "$(field Description)" ] || fail "no Description"
dpkg-deb -e "$deb" "$tmp/control"
grep -qx /etc/default/tiltorbit-scores "$tmp/control/conffiles" || fail "/etc/default/tiltorbit-scores is no conffile"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$tmp/list"
while read -r f; do
  case "$f" in ''|'#'*) continue ;; etc/*) want="$f" ;; *) want="usr/$f" ;; esac
  grep -qx "$want" "$tmp/list" || fail "missing from the .deb: /$want"
done <"$here/layout.txt"
if grep -v '^usr/\|^etc/' "$tmp/list" | grep -q .; then fail "files outside /usr and /etc: $(grep -v '^usr/\|^etc/' "$tmp/list")"; fi

dpkg-deb -x "$deb" "$tmp/root"
unit="$tmp/root/usr/lib/systemd/system/tiltorbit-scores.service"
grep -q '^ExecStart=/usr/sbin/tiltorbit-scores ' "$unit" || fail "the unit does not start /usr/sbin/tiltorbit-scores"
sed "s|^ExecStart=/usr/sbin/tiltorbit-scores|ExecStart=$tmp/root/usr/sbin/tiltorbit-scores|" "$unit" \
  >"$tmp/tiltorbit-scores.service"
systemd-analyze verify --man=no "$tmp/tiltorbit-scores.service" || fail "systemd-analyze verify"
"$tmp/root/usr/sbin/tiltorbit-scores" --help >"$tmp/help.txt" || fail "--help failed"
zcat "$tmp/root/usr/share/man/man8/tiltorbit-scores.8.gz" >"$tmp/page.8"
page_flags() { sed -n '1,/^\.SH THE SERVICE/p' "$tmp/page.8" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u; }
help_flags() { grep -o -- '--[a-z][a-z-]*' "$tmp/help.txt" | sort -u; }
[ "$(page_flags)" = "$(help_flags)" ] || fail "the manual page and --help name other flags: $(diff <(page_flags) <(help_flags) | tr '\n' ' ')"

lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || true
grep -v 'running with root privileges' "$tmp/lintian.txt" || true
if grep -q '^E:' "$tmp/lintian.txt"; then fail "lintian reports errors"; fi

if [ "$install" = --install ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 install -y "$game_deb" "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install failed"; }
  status=0
  systemd-analyze verify /usr/lib/systemd/system/tiltorbit-scores.service || status=1
  man 8 tiltorbit-scores >/dev/null 2>&1 || { [ -x /usr/bin/man ] && status=1; }
  mkdir "$tmp/elsewhere"
  cd "$tmp/elsewhere"
  /usr/sbin/tiltorbit-scores --listen 127.0.0.1:0 --db "sqlite:$tmp/elsewhere/s.sqlite" \
    >out.txt 2>log.txt &
  server_pid=$!
  port=
  for _ in $(seq 300); do
    port="$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\) .*|\1|p' out.txt)"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then cat out.txt log.txt >&2; status=1; else
    python3 - "$port" <<'PY' || status=1
import json, sys, urllib.request
base = "http://127.0.0.1:%s" % sys.argv[1]
health = json.load(urllib.request.urlopen(base + "/api/health", timeout=10))
assert health["status"] == "ok", health
metrics = urllib.request.urlopen(base + "/metrics", timeout=10).read().decode()
assert "tiltorbit_scores_games_stored_total 0" in metrics, metrics
PY
    /usr/sbin/tiltorbit-scores backup --db "sqlite:$tmp/elsewhere/s.sqlite" copy.sqlite || status=1
    [ -s copy.sqlite ] || status=1
  fi
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  cd /
  apt-get -o DPkg::Lock::Timeout=600 purge -y tiltorbit-scores >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; status=1; }
  [ ! -e /etc/default/tiltorbit-scores ] || status=1
  apt-get -o DPkg::Lock::Timeout=600 remove -y tiltorbit >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; status=1; }
  [ "$status" -eq 0 ] || fail "the installed package did not run"
  echo "check-scores-deb: installed with apt-get, its unit verified, served and backed up from another folder, purged"
fi
echo "check-scores-deb: no errors"
