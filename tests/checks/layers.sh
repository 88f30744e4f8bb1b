#!/usr/bin/env bash
# Checks the include rules between layers: the game (app/, scenes/) and the built-in player see
# only the engine's public headers and their own; the engine never sees a backend. Prints every
# offending line and fails when there is one.
set -u
cd "$1" || exit 2
status=0
check() {  # check FOLDER ALLOWED_PREFIX_REGEX FORBIDDEN_SYSTEM_REGEX [EXCLUDED_FILE]
  local folder=$1 allowed=$2 forbidden=$3 excluded=${4:-}
  while IFS= read -r line; do
    file=${line%%:*}
    [ -n "$excluded" ] && [ "$file" = "$excluded" ] && continue
    echo "layer rule broken: $line"
    status=1
  done < <(grep -rnE '^\s*#\s*include' "$folder" --include='*.h' --include='*.cpp' |
           grep -vE "#\s*include\s*\"($allowed)" |
           grep -E "#\s*include\s*(\"|<($forbidden))")
}
sys='SDL|chipmunk|pugixml|cairo'
check app 'engine/|app/|scenes/' "$sys" app/main.cpp
check scenes 'engine/|app/|scenes/' "$sys"
check player 'engine/|player/|runner/input_source.h' "$sys"
check engine 'engine/' 'SDL|cairo'
exit $status
