#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) that tiltorbit needs:
#   scripts/setup.sh play     what building and playing the game needs
#   scripts/setup.sh scores   also what the score server (tiltorbit-scores) needs
#   scripts/setup.sh          all of that and what the tests, the benchmarks and the package
#                             checks need (PostgreSQL for the score server's tests)
# Does nothing when they are all present; uses sudo when not run as root (and says what to do
# when there is none); waits for another package manager that is running (up to 10 minutes).
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libchipmunk-dev libpugixml-dev nlohmann-json3-dev libcairo2-dev
  lame fonts-lato
)
scores_packages=(
  libcpp-httplib-dev libpqxx-dev libsqlite3-dev libssl-dev zlib1g-dev libbrotli-dev libicu-dev
)
test_packages=(
  libgtest-dev
  xvfb xauth x11-utils libx11-dev openbox xdotool python3 clang-format valgrind ccache
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian systemd man-db
  postgresql nginx openssl iproute2
)

case "${1:-test}" in
  play) packages=("${play_packages[@]}") ;;
  scores) packages=("${play_packages[@]}" "${scores_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${scores_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|scores|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: missing ${missing[*]}" >&2
    echo "setup: installing them needs root, and sudo is not here: run scripts/setup.sh ${1:-test} as root (su -c), or ask the machine's owner to run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi

# Whether a process has dpkg's or apt's lock files open (another install or an unattended
# upgrade running); only root can see that of others' processes.
lock_held() {
  local fd
  for fd in /proc/[0-9]*/fd/*; do
    case "$(readlink "$fd" 2>/dev/null)" in
      /var/lib/dpkg/lock | /var/lib/dpkg/lock-frontend | /var/lib/apt/lists/lock) return 0 ;;
    esac
  done 2>/dev/null
  return 1
}
# Waits (up to 10 minutes) for another package manager to finish, saying so once.
wait_for_lock() {
  local said=
  for _ in $(seq 600); do
    lock_held || return 0
    if [ -z "$said" ]; then
      echo "setup: another package manager is running; waiting for it to finish (up to 10 minutes)" >&2
      said=1
    fi
    sleep 1
  done
}

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt waits for the lock itself too (and says so), should one be taken in between.
lock=(-o DPkg::Lock::Timeout=600)
wait_for_lock
"${sudo[@]}" apt-get "${lock[@]}" update
wait_for_lock
"${sudo[@]}" apt-get "${lock[@]}" install -y "${missing[@]}"
