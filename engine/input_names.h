// The names of the input event types, as replays and input scripts write them: one row per
// InputEvent::Type, so a new type is recorded and replayed once it has its row here.
//
// Invariants: names are lower case words, distinct, and never change once replays use them
// ("down", "up", "key", "background", "foreground", "quit", "mute", "symbols", "menukey"; the
// menu keys "press", "next", "previous", "up", "down", "left", "right").
#pragma once

#include <string>

#include "engine/platform.h"

namespace engine {

// The name of `type`; empty for a number that is no type.
const char* inputTypeName(InputEvent::Type type);
// The type named `name`; false when no type has that name.
bool inputTypeNamed(const std::string& name, InputEvent::Type& type);
// Whether events of `type` carry a position (design units) that matters.
bool inputTypeHasPosition(InputEvent::Type type);

// The name of the menu key `key`; empty for a number that is none.
const char* menuKeyName(MenuKey key);
// The menu key named `name`; false when none has that name.
bool menuKeyNamed(const std::string& name, MenuKey& key);

}  // namespace engine
