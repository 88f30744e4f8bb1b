#!/usr/bin/env bash
# The layer check catches each of its rules: on a copy of the layers it passes clean, then one
# planted include per rule must make it fail, naming that rule and the planted line only.
# Usage: layers_test.sh SOURCE_ROOT
set -u
root=$1
check="$root/tests/checks/layers.sh"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for folder in engine platform runner player game scenes app replay tools web server; do
    [ -d "$root/$folder" ] && cp -r "$root/$folder" "$copy/"
done

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

if ! out=$(bash "$check" "$copy"); then
    fail "the clean tree is refused:"
    echo "$out"
fi

# rule | file the line is planted in | planted line
plants=(
    'engine|engine/planted.cpp|#include "platform/backends.h"'
    'engine|engine/planted.h|#include "runner/run.h"'
    'platform|platform/planted.cpp|#include "runner/options.h"'
    'runner|runner/planted.cpp|#include "game/universal.h"'
    'player|player/planted.cpp|#include "runner/run.h"'
    'scenes|scenes/play/planted.cpp|#include "platform/backends.h"'
    'scenes|scenes/planted.cpp|  #  include "runner/options.h"'
    'game|game/planted.cpp|#include "scenes/play/game_scene.h"'
    'game|game/planted.h|#include "platform/backends.h"'
    'startup|app/main.cpp|#include "tools/textures.h"'
    'tools|tools/planted.cpp|#include "engine/scene_graph/node.h"'
    'server|server/planted.cpp|#include "scenes/play/game_scene.h"'
    'tools|tools/planted.cpp|#include "game/universal.h"'
    'text-styles|game/text_styles.h|#include <string>'
    'daily|game/daily.h|#include "engine/types.h"'
    'server|server/planted.cpp|#include "game/game.h"'
    'spelling|scenes/planted.cpp|#include "../platform/backends.h"'
    'spelling|platform/planted.cpp|#include "sdl_draw.h"'
    'physics-impl|scenes/planted.cpp|#include "engine/physics/physics_impl.h"'
    'physics-impl|app/main.cpp|#include "engine/physics/physics_impl.h"'
    'scene-graph|engine/scene_graph/sprite.cpp|#include "engine/engine.h"'
    'scene-graph|engine/scene_graph/planted.h|#include "engine/engine.h"'
    'chipmunk|scenes/planted.cpp|#include <chipmunk/chipmunk.h>'
    'chipmunk|platform/planted.cpp|#include <pugixml.hpp>'
    'sdl|engine/planted.cpp|#include <SDL.h>'
    'sdl|player/planted.cpp|#include <SDL_mixer.h>'
    'sdl|app/main.cpp|#include <SDL.h>'
    'replay|replay/planted.cpp|#include "player/autoplay.h"'
    'sdl|replay/planted.cpp|#include <SDL.h>'
    'startup|web/planted.cpp|#include "bench/game_loop.h"'
    'sdl|web/planted.cpp|#include <SDL.h>'
    'cairo|engine/planted.cpp|#include <cairo.h>'
    'emscripten|engine/planted.cpp|#include <emscripten.h>'
    'emscripten|runner/planted.cpp|#include <emscripten/html5.h>'
    'engine-files|engine/physics/planted.cpp|    doc.load_file(path.c_str());'
    'engine-files|engine/planted.cpp|std::ifstream in(path);'
    'engine-files|engine/planted.h|#include <fstream>'
    'engine-files|engine/planted.cpp|    FILE* f = fopen(path, "rb");'
    'engine-files|engine/planted.cpp|    const int fd = ::open(path, O_RDONLY);'
)
for plant in "${plants[@]}"; do
    IFS='|' read -r rule file line <<<"$plant"
    target="$copy/$file"
    backup=""
    if [ -e "$target" ]; then
        backup=$(mktemp)
        cp "$target" "$backup"
    fi
    printf '%s\n' "$line" >>"$target"
    if out=$(bash "$check" "$copy"); then
        fail "[$rule] $file: '$line' passed the check"
    elif ! grep -qF "layer rule broken [$rule]: $file:" <<<"$out"; then
        fail "[$rule] $file: '$line' was not reported under its rule:"
        echo "$out"
    elif [ "$(grep -c 'layer rule broken' <<<"$out")" -ne 1 ]; then
        fail "[$rule] $file: '$line' reported more than the planted line:"
        echo "$out"
    fi
    if [ -n "$backup" ]; then
        mv "$backup" "$target"
    else
        rm "$target"
    fi
done

# A commented-out include is not an include.
echo '// #include "platform/backends.h"' >"$copy/scenes/planted.cpp"
bash "$check" "$copy" >/dev/null || fail "a commented-out include was reported"
rm "$copy/scenes/planted.cpp"

if [ $failures -ne 0 ]; then
    echo "$failures layer rule case(s) failed"
    exit 1
fi
echo "layers check: ${#plants[@]} planted violations caught, the clean tree passes"
