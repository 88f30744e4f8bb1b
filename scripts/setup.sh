#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) that tiltorbit needs:
#   scripts/setup.sh play     what building and playing the game needs
#   scripts/setup.sh scores   also what the score server (tiltorbit-scores) needs
#   scripts/setup.sh          all of that and what the tests, the benchmarks and the package
#                             checks need (PostgreSQL for the score server's tests)
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libchipmunk-dev libpugixml-dev nlohmann-json3-dev libcairo2-dev
  lame fonts-lato
)
scores_packages=(
  libcpp-httplib-dev libpqxx-dev libsqlite3-dev libssl-dev zlib1g-dev libbrotli-dev
)
test_packages=(
  libgtest-dev
  xvfb xauth x11-utils libx11-dev openbox xdotool python3 clang-format valgrind ccache
  clang libclang-rt-14-dev
  desktop-file-utils appstream lintian systemd man-db
  postgresql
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

echo "setup: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y "${missing[@]}"
