#!/usr/bin/env bash
# Builds the browser version of the game and leaves the whole site (index.html and everything it
# loads) in build-web/site/. Installs what is missing first (emscripten, fonttools, optipng,
# chromium and the native build's packages), builds the native assets, the emcc libraries
# (cached, see web/libs.sh) and the game with em++.
#
# Usage: scripts/web.sh            build the site
#        scripts/web.sh --serve    build it, then serve it at http://localhost:8000/
#        scripts/web.sh --test     build it, then run the node comparison, the browser, page and
#                                  scores tests, the site's cost through the score server and
#                                  the start-up figures
# Env:   BUILD_DIR       the native build folder whose assets are used (default build/)
#        WEB_BUILD_DIR   the web build folder (default build-web/)
#        TILT_WEB_CACHE  where the emcc-built libraries are kept (default ~/.cache/tiltorbit-web)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="${BUILD_DIR:-$root/build}"
out="${WEB_BUILD_DIR:-$root/build-web}"
mode="${1:-}"
case "$mode" in
  "" | --serve | --test) ;;
  *)
    echo "usage: scripts/web.sh [--serve | --test]" >&2
    exit 2
    ;;
esac
jobs="$(nproc)"
if [ "$jobs" -gt 6 ]; then jobs=6; fi

# Packages: the native build's, then the browser build's.
"$root/scripts/setup.sh" play
packages=(emscripten ninja-build fonttools optipng chromium)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}" >&2
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}"
fi
# emcc finds acorn (its JavaScript optimiser's parser) in Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# The assets come from the native build: its generator draws them with cairo.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DTILT_BUILD_BENCH=OFF >/dev/null
fi
# The score server too when the native build has it (the page's scores test plays against it).
# The target list is read whole before it is searched: `grep -q` on a pipe under pipefail would
# stop cmake with SIGPIPE at the first match and read as "not found".
targets=(tilt_assets tiltorbit)
scores_server=""
if [ "$mode" = --test ]; then
  help="$(cmake --build "$native" --target help)"
  if grep -qx '\.\.\. tiltorbit-scores' <<<"$help"; then
    targets+=(tiltorbit-scores)
    scores_server="$native/server/tiltorbit-scores"
  elif grep -qx 'TILT_SCORES:[A-Z]*=ON' "$native/CMakeCache.txt"; then
    echo "web: $native is configured with TILT_SCORES=ON but has no tiltorbit-scores target" >&2
    exit 1
  fi
fi
cmake --build "$native" --target "${targets[@]}" -j"$jobs"
echo "web: built ${targets[*]} in $native" >&2

prefix="$("$root/web/libs.sh")"

# The page's assets: the native ones but the 3x pictures, with the fonts cut down to the characters the game can
# draw (printable ASCII). Kerning, hinting and every metric table stay, so text measures and
# renders exactly as natively (the node comparison checks the dumps).
assets="$out/assets"
rm -rf "$assets"
mkdir -p "$assets"
cp -r "$native/assets/." "$assets/"
# Pictures at 1x and 2x only: a phone's canvas has at most about 2.3 pixels per design unit
# (2 up to 2668 pixels high), where the 2x picture is enlarged by 1.17 at most; the 3x ones
# would add about 400 KB to the download (docs/web.md).
find "$assets" -name '*@3x.png' -delete
for font in "$assets"/*.ttf; do
  pyftsubset "$font" --unicodes=U+0020-007E --drop-tables= --hinting --layout-features='*' \
    --notdef-outline --name-IDs='*' --name-languages='*' --glyph-names \
    --output-file="$font.sub" 2>/dev/null
  mv "$font.sub" "$font"
done
# The pictures recompressed: the same pixels, bit depth and colour type, about a quarter fewer
# bytes than cairo writes.
find "$assets" -name '*.png' -print0 | xargs -0 -r -n 8 -P "$jobs" optipng -quiet -o2 -nb -nc -np

emcmake cmake -S "$root/web" -B "$out/cmake" -G Ninja -DTILT_WEB_PREFIX="$prefix" \
  -DTILT_WEB_ASSETS="$assets" >/dev/null
cmake --build "$out/cmake" -j"$jobs"

# The site: the page, its manifest and icons, the service worker, the game.
site="$out/site"
rm -rf "$site"
mkdir -p "$site"
cp "$root/web/site/manifest.webmanifest" "$site/"
# What the page asks to learn whether a score server serves it: this file says no, and a score
# server answers the same path itself (docs/web.md, "Global scores").
cp "$root/web/site/scores.json" "$site/"
cp "$out/cmake/site/tiltorbit.js" "$out/cmake/site/tiltorbit.wasm" "$out/cmake/site/tiltorbit.data" "$site/"
# The pictures drawn at 2x and 3x (name@2x.png, name@3x.png) are left out of the game's data file
# (web/CMakeLists.txt); each set is a package of its own, tiltorbit-<scale>x.js and .data, and
# the page loads only the one its screen's density asks for (index.html).
scales=()
packages=()
for scale in 2 3; do
  set_dir="$out/assets-${scale}x"
  rm -rf "$set_dir"
  mkdir -p "$set_dir"
  (cd "$assets" && find . -name "*@${scale}x.png" -exec cp --parents {} "$set_dir/" \;)
  [ -n "$(find "$set_dir" -type f)" ] || continue
  (cd "$site" && /usr/share/emscripten/tools/file_packager "tiltorbit-${scale}x.data" \
    --preload "$set_dir@/assets" --js-output="tiltorbit-${scale}x.js" >/dev/null 2>&1)
  scales+=("$scale")
  packages+=("tiltorbit-${scale}x.js" "tiltorbit-${scale}x.data")
done
densities="$(IFS=,; echo "${scales[*]}")"
sed -e "s/@DENSITIES@/$densities/" "$root/web/site/index.html" >"$site/index.html"
# The icons of the home screen: the application icon the generator draws for the desktop
# (transparent), and its opaque ones for launchers that cut an icon to their shape and for iOS.
for side in 192 512; do
  cp "$native/icons/${side}x${side}/apps/tiltorbit.png" "$site/icon-$side.png"
  cp "$native/icons/web/maskable-$side.png" "$site/icon-maskable-$side.png"
done
cp "$native/icons/web/apple-touch-icon.png" "$site/apple-touch-icon.png"
find "$site" -maxdepth 1 -name '*.png' -print0 | xargs -0 -r optipng -quiet -o2 -nb -nc -np
files=(./ index.html manifest.webmanifest icon-192.png icon-512.png icon-maskable-192.png
  icon-maskable-512.png apple-touch-icon.png tiltorbit.js tiltorbit.wasm tiltorbit.data)
# The worker keeps a density's package once the page has loaded it (sw.js): each phone keeps the
# one set it draws from.
version="$(cd "$site" && cat "${files[@]:1}" "${packages[@]}" | sha256sum | cut -c1-16)"
list="$(printf "'%s'," "${files[@]}")"
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|${list%,}|" "$root/web/site/sw.js" >"$site/sw.js"
echo "web: the site is in $site (build $version)" >&2

case "$mode" in
  --serve)
    echo "web: serving http://localhost:8000/ (Ctrl-C stops)" >&2
    exec node "$root/tests/web/serve.mjs" "$site" 8000
    ;;
  --test)
    node "$root/tests/web/compare_native.mjs" "$native/tiltorbit" "$out/cmake/tiltorbit-node.js" \
      "$native/assets" "$assets"
    node "$root/tests/web/browser_test.mjs" "$site" "$native/tiltorbit" "$native/assets"
    node "$root/tests/web/page_test.mjs" "$site"
    if [ -n "$scores_server" ]; then
      node "$root/tests/web/scores_test.mjs" "$site" "$scores_server" "$native/assets"
      node "$root/tests/web/site_cost_test.mjs" "$site" "$scores_server" "$native/assets"
    else
      echo "web: the scores test is skipped: $native has no tiltorbit-scores (configure with -DTILT_SCORES=ON)" >&2
    fi
    node "$root/tests/web/startup_test.mjs" "$site"
    ;;
esac
