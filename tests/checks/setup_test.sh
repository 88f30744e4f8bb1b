#!/usr/bin/env bash
# scripts/setup.sh with the package tools faked (every package missing; apt-get only writes down
# how it was called): as root it installs through apt-get waiting for dpkg's lock, and first waits,
# saying so, while another process has the lock open; as a user without sudo it says what to do.
# Usage: setup_test.sh SOURCE_ROOT
set -u
root=$1
work=$(mktemp -d)
holder=
trap 'kill $holder 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
fake=$work/bin
mkdir "$fake"
# Only what setup.sh runs, so that no sudo of the machine's is found.
for tool in bash env id grep readlink seq sleep; do
  ln -s "$(command -v $tool)" "$fake/$tool"
done
printf '#!%s\nexit 1\n' "$(command -v bash)" >"$fake/dpkg-query"
printf '#!%s\necho "$*" >>%s/apt.log\n' "$(command -v bash)" "$work" >"$fake/apt-get"
chmod 755 "$fake/dpkg-query" "$fake/apt-get"
cp "$root/scripts/setup.sh" "$work/setup.sh"
chmod 644 "$work/setup.sh"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
setup() { env -i PATH="$fake" "$fake/bash" "$work/setup.sh" play; }

# As root: update, then install, each waiting for the lock.
if [ "$(id -u)" -eq 0 ]; then
  rm -f "$work/apt.log"
  setup >"$work/out.txt" 2>&1 || fail "as root: exit $?: $(cat "$work/out.txt")"
  grep -q -- '-o DPkg::Lock::Timeout=600 update' "$work/apt.log" ||
    fail "as root: no update waiting for the lock: $(cat "$work/apt.log")"
  grep -q -- '-o DPkg::Lock::Timeout=600 install -y .*libsdl2-dev' "$work/apt.log" ||
    fail "as root: no install waiting for the lock: $(cat "$work/apt.log")"

  # Another process has dpkg's lock open (read only here: nothing is locked for real).
  if [ -e /var/lib/dpkg/lock ]; then
    rm -f "$work/apt.log"
    bash -c 'exec 3</var/lib/dpkg/lock; sleep 600' &
    holder=$!
    setup >"$work/out.txt" 2>&1 &
    run=$!
    for _ in $(seq 1500); do
      grep -q 'another package manager is running' "$work/out.txt" && break
      sleep 0.02
    done
    grep -q 'setup: another package manager is running; waiting for it' "$work/out.txt" ||
      fail "with the lock held: no word of waiting: $(cat "$work/out.txt")"
    [ -e "$work/apt.log" ] && fail "with the lock held: apt-get ran: $(cat "$work/apt.log")"
    kill $holder
    wait $holder 2>/dev/null
    holder=
    wait $run || fail "after the lock went: exit $?: $(cat "$work/out.txt")"
    grep -q 'install' "$work/apt.log" 2>/dev/null || fail "after the lock went: no install"
  fi

  # A user without sudo: what to do, and nothing run.
  # Only where another user can run programs here at all (a chroot's libraries may be root's).
  if command -v setpriv >/dev/null 2>&1 &&
    ! env -i PATH="$fake" "$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups \
      "$fake/bash" -c true >/dev/null 2>&1; then
    echo "skipped: without sudo (user 65534 cannot run $fake/bash here)"
  elif command -v setpriv >/dev/null 2>&1; then
    rm -f "$work/apt.log"
    out=$(env -i PATH="$fake" "$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups \
      "$fake/bash" "$work/setup.sh" play 2>&1)
    code=$?
    [ $code -eq 1 ] || fail "without sudo: exit $code: $out"
    echo "$out" | grep -q 'needs root, and sudo is not here: run scripts/setup.sh play as root' ||
      fail "without sudo: no word of what to do: $out"
    echo "$out" | grep -q 'command not found' && fail "without sudo: $out"
    [ -e "$work/apt.log" ] && fail "without sudo: apt-get ran"
  fi
fi

[ $failures -eq 0 ] && echo "setup.sh: every case passed"
exit $((failures > 0))
