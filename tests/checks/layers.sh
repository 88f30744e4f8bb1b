#!/usr/bin/env bash
# The include rules between the layers (docs/architecture.md). The compiler already refuses a
# project header of a target that is not linked; this catches what it cannot see: headers on the
# system path (Chipmunk, pugixml, SDL, cairo), relative spellings that bypass the include folders,
# and the rules inside one target. Prints every offending line with the rule it breaks, then
# fails when there is one. Usage: layers.sh SOURCE_ROOT
#
# Rules (each offending line names one):
#   engine        engine/ includes only engine/ headers (never a backend, the runner or the game)
#   platform      platform/ includes only engine/ and platform/
#   runner        runner/ includes only engine/, runner/ and player/ (it builds the player)
#   player        player/ includes only engine/ (input-source interface included) and player/
#   game          game/ includes only engine/ and game/
#   scenes        scenes/ includes only engine/, game/ and scenes/
#   startup       app/ (the start-up and main.cpp) and web/ (the browser's entry point) wire
#                 everything: engine/ game/ scenes/ app/ platform/ runner/ player/
#   replay        replay/ (verification in-process) wires a headless run like the start-up does:
#                 engine/ game/ scenes/ app/ platform/ runner/ replay/ (no player)
#   tools         tools/ includes only tools/, and game/text_styles.h (the labels' fonts and sizes)
#   server        server/ (the score server) includes only server/, platform/ (the data folder)
#                 and the replay verifier; never the game's scenes, the runner or a window
#   daily         game/daily.h (the day's seed rule: pure) may be included by runner/ and server/
#                 too, and includes no project header
#   text-styles   game/text_styles.h includes nothing (the tools read it and must see no more)
#   spelling      project headers are spelled from the source root ("engine/scene_graph/node.h"), never
#                 relative ("node.h", "../platform/backends.h")
#   physics-impl  engine/physics/physics_impl.h only inside engine/
#   scene-graph   engine/scene_graph/ never includes engine/engine.h: nodes reach their engine
#                 through the NodeContext it hands them (engine/scene_graph/node_context.h)
#   chipmunk      Chipmunk and pugixml only inside engine/
#   sdl           SDL only in platform/ and tools/ (never in replay/)
#   cairo         cairo and FreeType only in tools/
#   emscripten    the browser's headers only in platform/ and the web entry point
#   engine-files  engine/ opens no file (no fopen, file streams, pugixml's load_file, open()): it
#                 asks the platform for assets by name and keeps saved data through Persistence
# tests/, bench/ and fuzz/ are outside the layers: they may look inside (white-box physics tests, the
# bench's bare-Chipmunk reference).
set -u
cd "$1" || exit 2

project='engine|platform|runner|player|game|app|scenes|replay|tools|web|server|tests|bench|fuzz'
status=0

broken() {  # broken RULE WHERE WHAT WHY
    echo "layer rule broken [$1]: $2: $3 -- $4"
    status=1
}

layer_of() {  # sets layer, allowed and why for the file $1; returns 1 outside the layers
    case $1 in
        app/* | web/*)
            layer=startup allowed='engine|game|scenes|app|platform|runner|player'
            why='start-up wires the engine, the game, a backend, the runner and the player' ;;
        engine/*) layer=engine allowed='engine' why='the engine sees no backend, runner or game' ;;
        platform/*) layer=platform allowed='engine|platform' why='a backend sees only the engine' ;;
        runner/*) layer=runner allowed='engine|runner|player' why='the runner sees the engine and the player it builds' ;;
        player/*) layer=player allowed='engine|player' why='the player sees the engine only (engine/input_source.h is its interface)' ;;
        game/*) layer=game allowed='engine|game' why='the shared state and modes see only the engine' ;;
        scenes/*) layer=scenes allowed='engine|game|scenes' why='the scenes talk only to the engine and the game state' ;;
        replay/*)
            layer=replay allowed='engine|game|scenes|app|platform|runner|replay'
            why='verification wires a headless run of the game, without the built-in player' ;;
        tools/*) layer=tools allowed='tools' why='the asset generator stands alone' ;;
        server/*) layer=server allowed='server|platform|replay' why='the score server sees its own parts, the platform and the verifier' ;;
        *) return 1 ;;
    esac
}

check_include() {  # check_include FILE WHERE TEXT (layer, allowed, why set for the file)
    local file=$1 where=$2 text=$3
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]*) ]] || return
    local delim=${BASH_REMATCH[1]} path=${BASH_REMATCH[2]}
    local what=${text#"${text%%[![:space:]]*}"}
    if [[ $file == game/daily.h && $path == */* && ${path%%/*} =~ ^($project)$ ]]; then
        broken daily "$where" "$what" 'runner/ and server/ read this header: it includes no project header'
        return
    fi
    if [[ $file == game/text_styles.h ]]; then
        broken text-styles "$where" "$what" 'the tools read this header: it stays plain data with no includes'
        return
    fi
    if [[ $path == ../* || $path == */../* || $path == ./* ]]; then
        broken spelling "$where" "$what" 'spell project headers from the source root'
        return
    fi
    local top=${path%%/*}
    if [[ $top =~ ^($project)$ && $path == */* ]]; then
        if [[ $path == engine/physics/physics_impl.h && $layer != engine ]]; then
            broken physics-impl "$where" "$what" 'the Chipmunk side of bodies stays inside the engine'
        elif [[ $path == engine/engine.h && $file == engine/scene_graph/* ]]; then
            broken scene-graph "$where" "$what" 'nodes reach their engine through the NodeContext it hands them'
        elif [[ $layer == tools && $path == game/text_styles.h ]]; then
            :  # plain data the text-metrics generator measures
        elif [[ ($layer == runner || $layer == server) && $path == game/daily.h ]]; then
            :  # the daily challenge's pure date and seed rule (the flags, the replay header, the server)
        elif ! [[ $top =~ ^($allowed)$ ]]; then
            broken "$layer" "$where" "$what" "$why; it may include only ${allowed//|/\/, }/"
        fi
        return
    fi
    if [[ $delim == '"' ]]; then
        broken spelling "$where" "$what" 'spell project headers from the source root; system headers in <>'
        return
    fi
    case $path in
        chipmunk/* | chipmunk.h | pugixml.hpp)
            [[ $layer == engine ]] ||
                broken chipmunk "$where" "$what" "Chipmunk and pugixml are the engine's business" ;;
        SDL* | SDL2/*)
            [[ $layer == platform || $layer == tools ]] ||
                broken sdl "$where" "$what" 'SDL belongs to the platform backends (and the tools)' ;;
        cairo* | ft2build.h | freetype*)
            [[ $layer == tools ]] ||
                broken cairo "$where" "$what" 'cairo and FreeType draw the assets at build time only' ;;
        emscripten*)
            [[ $layer == platform || $file == web/* ]] ||
                broken emscripten "$where" "$what" 'the browser is a platform (and its entry point)' ;;
    esac
}

layers=(engine platform runner player game scenes app replay tools web server)
existing=()
for folder in "${layers[@]}"; do [ -d "$folder" ] && existing+=("$folder"); done
layer='' allowed='' why=''
while IFS=: read -r file number text; do
    layer_of "$file" || continue
    check_include "$file" "$file:$number" "$text"
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' "${existing[@]}" \
             --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' | sort -t: -k1,1 -k2,2n)

# Not an include, but the same kind of rule: where the engine's bytes come from.
while IFS=: read -r file number text; do
    broken engine-files "$file:$number" "${text#"${text%%[![:space:]]*}"}" \
        'the engine reads assets through the platform (Platform::readAsset) and saved data through its Persistence'
done < <(grep -rnE '(^|[^[:alnum:]_])(fopen|freopen|ifstream|ofstream|fstream|load_file)([^[:alnum:]_]|$)|::open[[:space:]]*\(' \
             engine --include='*.h' --include='*.cpp' 2>/dev/null | grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
             sort -t: -k1,1 -k2,2n)

[ $status -eq 0 ] && echo "layers: every include follows the rules"
exit $status
