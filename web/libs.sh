#!/usr/bin/env bash
# Builds the C and C++ libraries the game links (SDL2, SDL2_image, SDL2_ttf with FreeType and
# HarfBuzz, SDL2_mixer with mpg123, Chipmunk, pugixml) for the browser with emcc, from Debian's
# own source packages with Debian's patches, into a cache folder. A second run with the same
# script finds the finished prefix and does nothing.
#
# Usage: web/libs.sh            prints the prefix (the folder with include/ and lib/)
# Env:   TILT_WEB_CACHE  cache folder (default ~/.cache/tiltorbit-web)
#        TILT_WEB_JOBS   parallel compile jobs (default: cores, at most 6)
set -eEuo pipefail
shopt -s inherit_errexit

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${TILT_WEB_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/tiltorbit-web}"
# The prefix is named after this script's contents: changing a flag here rebuilds everything.
key="$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)"
prefix="$cache/libs-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs="${TILT_WEB_JOBS:-$(nproc)}"
if [ "$jobs" -gt 6 ]; then jobs=6; fi
src="$cache/src"
work="$cache/work-$key"
log="$cache/libs-$key.log"
mkdir -p "$src" "$cache"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"

packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype harfbuzz mpg123 chipmunk pugixml)

# Source packages come from a private apt list (its own sources file and lists folder), so the
# machine's apt configuration is left as it was.
fetch_sources() {
  local missing=()
  for p in "${packages[@]}"; do
    if ! compgen -G "$src/${p}_*.debian.tar.xz" >/dev/null; then missing+=("$p"); fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "web libs: fetching sources of ${missing[*]}" >&2
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=-"
    -o "Dir::State::Lists=$apt/lists" -o "APT::Sandbox::User=root")
  apt-get "${opts[@]}" update -qq
  # mpg123's signature file is missing on the mirror (404); the tarballs themselves arrive, so a
  # failure is judged by what landed, not by apt's exit code.
  (cd "$src" && for p in "${missing[@]}"; do apt-get "${opts[@]}" source --download-only "$p" >/dev/null 2>&1 || true; done)
  for p in "${missing[@]}"; do
    if ! compgen -G "$src/${p}_*.debian.tar.xz" >/dev/null; then
      echo "web libs: could not download the source package $p" >&2
      exit 1
    fi
  done
}

# unpack PKG: upstream tarball plus debian/ folder, Debian's patches applied in series order.
unpack() {
  local p="$1" orig deb dir
  orig="$(ls "$src/${p}"_*.orig.tar.* | grep -v '\.asc$' | grep -v 'orig-' | head -1)"
  deb="$(ls "$src/${p}"_*.debian.tar.xz | head -1)"
  dir="$work/$p"
  mkdir -p "$dir"
  tar xf "$orig" -C "$dir" --strip-components=1
  # Extra upstream tarballs (freetype's demos and docs) go into a folder named after their
  # component, as dpkg-source lays them out; Debian's patches expect them there.
  local extra component
  for extra in "$src/${p}"_*.orig-*.tar.*; do
    case "$extra" in *.asc | *"*"*) continue ;; esac
    component="${extra##*.orig-}"
    component="${component%%.tar.*}"
    mkdir -p "$dir/$component"
    tar xf "$extra" -C "$dir/$component" --strip-components=1
  done
  tar xf "$deb" -C "$dir"
  if [ -f "$dir/debian/patches/series" ]; then
    local patch
    while read -r patch _; do
      [ -n "$patch" ] || continue
      patch -d "$dir" -p1 -N -f -s --no-backup-if-mismatch <"$dir/debian/patches/$patch" >>"$log" 2>&1
    done < <(grep -v '^\s*#' "$dir/debian/patches/series")
  fi
  echo "$dir"
}

# cmake_lib PKG [cmake args...]: configure, build and install one library into the prefix.
cmake_lib() {
  local p="$1" dir
  shift
  dir="$(unpack "$p")"
  # A package's own preparation, when it has one (prepare_freetype below).
  if declare -F "prepare_${p//-/_}" >/dev/null; then "prepare_${p//-/_}" "$dir"; fi
  local s="$dir"
  [ -n "${CMAKE_SUBDIR:-}" ] && s="$dir/$CMAKE_SUBDIR"
  echo "web libs: $p" >&2
  emcmake cmake -S "$s" -B "$dir/build" -G Ninja \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >>"$log" 2>&1
  cmake --build "$dir/build" -j "$jobs" >>"$log" 2>&1
  cmake --install "$dir/build" >>"$log" 2>&1
}

# FreeType with the modules the game's TrueType fonts need and nothing else (CFF, Type 1, PCF,
# BDF, the SDF and SVG renderers... are left out: a third of its size). No zlib (its own copy is
# built in otherwise) and no PostScript glyph names (their tables): the fonts are plain TrueType
# files with Unicode character maps.
prepare_freetype() {
  cat >"$1/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
MODULES
  local option
  for option in USE_ZLIB POSTSCRIPT_NAMES ADOBE_GLYPH_LIST; do
    sed -i "s|^#define FT_CONFIG_OPTION_$option\$|/* #undef FT_CONFIG_OPTION_$option */|" \
      "$1/include/freetype/config/ftoption.h"
    grep -q "undef FT_CONFIG_OPTION_$option" "$1/include/freetype/config/ftoption.h"
  done
}

build_all() {
  # Small code: the whole download is what a phone waits for.
  local rel=(-DCMAKE_BUILD_TYPE=MinSizeRel)
  cmake_lib pugixml "${rel[@]}" -DPUGIXML_BUILD_TESTS=OFF
  # Chipmunk as Debian builds it (no build type, plain -O2; upstream's Release adds -ffast-math,
  # which changes the last bits of positions compared with the native library), but without its
  # debug checks (NDEBUG): the same arithmetic, so the same traces as natively, in less time.
  cmake_lib chipmunk -DCMAKE_BUILD_TYPE=None "-DCMAKE_C_FLAGS=-O2 -DNDEBUG" -DBUILD_DEMOS=OFF -DBUILD_SHARED=OFF \
    -DBUILD_STATIC=ON -DINSTALL_STATIC=ON -DFORCE_CLANG_BLOCKS=OFF
  cmake_lib freetype "${rel[@]}" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # HarfBuzz's lean configuration: shaping stays whole; what goes is what SDL_ttf never asks
  # for (its own metrics and drawing, CFF, colour, variations, serialising, ...).
  cmake_lib harfbuzz "${rel[@]}" -DCMAKE_CXX_FLAGS=-DHB_LEAN -DCMAKE_C_FLAGS=-DHB_LEAN -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF
  # mpg123's CMake port: CheckTypeSize is used before it is included, and the off_t check gives a
  # wrong width under emcc; both types are 4 and 8 bytes on wasm32.
  printf 'include(CheckTypeSize)\n' >"$work/mpg123-include.cmake"
  CMAKE_SUBDIR=ports/cmake cmake_lib mpg123 "${rel[@]}" -DCMAKE_PROJECT_INCLUDE="$work/mpg123-include.cmake" \
    -DHAVE_SIZEOF_LONG=TRUE -DSIZEOF_LONG=4 -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 \
    -DBUILD_PROGRAMS=OFF -DBUILD_LIBOUT123=OFF -DCHECK_MODULES= -DNO_MODULES=ON \
    -DCPU=generic_fpu -DNETWORK=OFF -DNO_FEATURE_REPORT=ON -DNO_ICY=ON -DNO_LAYER1=ON -DNO_LAYER2=ON \
    -DNO_8BIT=ON -DNO_32BIT=ON -DNO_REAL=ON
  cmake_lib libsdl2 "${rel[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_THREADS=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_HIDAPI=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_SYSTEM_ICONV=OFF
  # (SDL_SYSTEM_ICONV=OFF: SDL's own conversions between UTF-8, UTF-16/32 and Latin-1, not the C
  # library's iconv with its East Asian tables, about 120 KB of the page's gzipped download.)
  # The page's SDL, libSDL2-lean.a: the same tree built again without the software renderer, the
  # optimised blitters, RLE and YUV (SDL_LEAN_AND_MEAN; about a quarter of the page's code). The
  # page draws with the OpenGL ES 2 renderer on WebGL, and the few surface conversions left
  # (fonts, pictures) take SDL's generic blitter. The node program keeps the whole SDL: its
  # screenshots are drawn by the software renderer.
  emcmake cmake -S "$work/libsdl2" -B "$work/libsdl2/build" -DCMAKE_C_FLAGS=-DSDL_LEAN_AND_MEAN=1 >>"$log" 2>&1
  cmake --build "$work/libsdl2/build" -j "$jobs" >>"$log" 2>&1
  cp "$work/libsdl2/build/libSDL2.a" "$prefix/lib/libSDL2-lean.a"
  cmake_lib libsdl2-image "${rel[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF
  cmake_lib libsdl2-ttf "${rel[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
  cmake_lib libsdl2-mixer "${rel[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_MPG123=ON -DSDL2MIXER_MP3_DRMP3=OFF \
    -DSDL2MIXER_MP3_MPG123_SHARED=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
}

fetch_sources
: >"$log"
trap 'echo "web libs: build failed; the last lines of $log:" >&2; tail -40 "$log" >&2' ERR
build_all
rm -rf "$work"
touch "$prefix/.complete"
# Prefixes of other versions of this script stay (another checkout may still use one); each is
# about 15 MB and may be deleted by hand.
echo "$prefix"
