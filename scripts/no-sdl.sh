#!/usr/bin/env bash
# Proves that the game builds and passes its tests with neither SDL nor cairo on the machine, as a
# score server or a console port links it: in a clean Debian 12 chroot (debootstrap, minbase)
# holding only the compiler, CMake and the game's non-graphical libraries, the source is
# configured with -DTILT_SDL=OFF and the assets of an SDL build, built, tested with ctest, and the
# binary is checked to link no SDL library.
#
# The chroot is made once and kept as a tarball under ~/.cache/tiltorbit-no-sdl (one per package
# list), so later runs only unpack it. Needs root (debootstrap, chroot, mounts); installs
# debootstrap when it is missing. The Debian mirror is the one this machine's apt uses.
#
# Usage: scripts/no-sdl.sh
# Env:   BUILD_DIR       the SDL build whose assets are used (default build/; built when missing)
#        JOBS            compile and test jobs inside (default: the processors this may use)
#        TILT_NO_SDL_CACHE  where the chroot tarball is kept (default ~/.cache/tiltorbit-no-sdl)
#        KEEP=1          leave the chroot in place afterwards (its folder is printed)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="${BUILD_DIR:-$root/build}"
jobs="${JOBS:-$(nproc)}"
cache="${TILT_NO_SDL_CACHE:-${HOME:-/root}/.cache/tiltorbit-no-sdl}"
# Everything the build without SDL needs, and nothing graphical.
packages=(build-essential cmake pkg-config libchipmunk-dev libpugixml-dev nlohmann-json3-dev
  libgtest-dev)

if [ "$(id -u)" -ne 0 ]; then
  echo "no-sdl: needs root (debootstrap, chroot and its mounts); run it with sudo" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  echo "no-sdl: installing debootstrap" >&2
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y debootstrap >/dev/null
fi

# The assets come from an SDL build: its generator draws them and measures the fonts.
if [ ! -f "$native/assets/text-metrics.txt" ]; then
  if [ ! -f "$native/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$native" --target tilt_assets -j"$jobs"
fi

# The mirror this machine's apt uses for bookworm (deb822 sources first, then sources.list).
mirror=""
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  mirror=$(awk '
    /^[[:space:]]*$/ { if (uris != "" && suites ~ /(^| )bookworm( |$)/ && types ~ /deb( |$)/) { print uris; exit } uris=""; suites=""; types="" }
    /^URIs:/ { uris=$2 } /^Suites:/ { $1=""; suites=$0 } /^Types:/ { $1=""; types=$0 " " }
    END { if (uris != "" && suites ~ /(^| )bookworm( |$)/) print uris }' "$f" | head -n1)
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list)
fi
mirror="${mirror:-http://deb.debian.org/debian}"

# The chroot, made once per package list.
key=$(printf '%s\n' bookworm minbase "${packages[@]}" | sha256sum | cut -c1-12)
tarball="$cache/bookworm-$key.tar.gz"
if [ ! -f "$tarball" ]; then
  echo "no-sdl: making a Debian 12 chroot from $mirror (once; kept in $tarball)" >&2
  mkdir -p "$cache"
  fresh=$(mktemp -d /var/tmp/tiltorbit-chroot.XXXXXX)
  include=$(IFS=,; echo "${packages[*]}")
  if ! debootstrap --variant=minbase --include="$include" bookworm "$fresh" "$mirror" \
       >"$cache/debootstrap.log" 2>&1; then
    tail -n 20 "$cache/debootstrap.log" >&2
    rm -rf "$fresh"
    echo "no-sdl: debootstrap failed (log: $cache/debootstrap.log)" >&2
    exit 1
  fi
  rm -rf "$fresh/var/cache/apt/archives/"*.deb
  tar -C "$fresh" -czf "$tarball.tmp" .
  mv "$tarball.tmp" "$tarball"
  rm -rf "$fresh"
fi

dir=$(mktemp -d /var/tmp/tiltorbit-no-sdl.XXXXXX)
cleanup() {
  for m in "$dir/dev" "$dir/proc"; do
    if mountpoint -q "$m"; then umount "$m"; fi
  done
  if [ "${KEEP:-}" = 1 ]; then
    echo "no-sdl: the chroot stays in $dir" >&2
  else
    rm -rf "$dir"
  fi
}
trap cleanup EXIT
tar -C "$dir" -xzf "$tarball"
mount -t proc proc "$dir/proc"
mount --bind /dev "$dir/dev"

# The tracked sources as they are in the work tree (edits included), and the SDL build's assets.
mkdir -p "$dir/src" "$dir/assets"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$dir/src" -xf -
cp -a "$native/assets/." "$dir/assets/"

chroot "$dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  JOBS="$jobs" /bin/bash -euo pipefail -c '
    for lib in sdl2 SDL2_ttf cairo; do
      if pkg-config --exists "$lib"; then echo "no-sdl: $lib is installed in the chroot" >&2; exit 1; fi
    done
    cmake -S /src -B /build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILT_WERROR=ON -DTILT_SDL=OFF \
      -DTILT_PREBUILT_ASSETS=/assets >/build.log
    cmake --build /build -j"$JOBS" >>/build.log || { tail -n 40 /build.log >&2; exit 1; }
    ctest --test-dir /build -j"$JOBS" --output-on-failure >/test.log || { cat /test.log >&2; exit 1; }
    grep "tests passed" /test.log >&2
    if ldd /build/tiltorbit | grep -i "sdl\|cairo"; then
      echo "no-sdl: the binary links SDL or cairo" >&2
      exit 1
    fi
    /build/tiltorbit --headless --frames 600 --seed 1 --autoplay >/dev/null 2>&1
    echo "no-sdl: built and tested without SDL or cairo; the binary links neither" >&2
  '
