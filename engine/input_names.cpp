#include "engine/input_names.h"

namespace engine {

namespace {

using Type = InputEvent::Type;

// Types are numbered from 0 without gaps (a scoped enum: every int is a value of it), so the
// names are found by counting up until a number has none; the switch below makes the compiler
// ask for the name of each new type.
}  // namespace

const char* inputTypeName(InputEvent::Type type) {
    switch (type) {
        case Type::TouchDown:
            return "down";
        case Type::TouchUp:
            return "up";
        case Type::KeyUp:
            return "key";
        case Type::Background:
            return "background";
        case Type::Foreground:
            return "foreground";
        case Type::Quit:
            return "quit";
        case Type::ToggleMute:
            return "mute";
        case Type::ToggleSymbols:
            return "symbols";
        case Type::MenuKey:
            return "menukey";
    }
    return "";
}

bool inputTypeNamed(const std::string& name, InputEvent::Type& type) {
    for (int n = 0;; ++n) {
        const Type t = static_cast<Type>(n);
        const char* known = inputTypeName(t);
        if (*known == '\0') return false;
        if (name == known) {
            type = t;
            return true;
        }
    }
}

bool inputTypeHasPosition(InputEvent::Type type) {
    // A menu key's position is where it taps when no menu takes it.
    return type == Type::TouchDown || type == Type::TouchUp || type == Type::MenuKey;
}

const char* menuKeyName(MenuKey key) {
    switch (key) {
        case MenuKey::Press:
            return "press";
        case MenuKey::Next:
            return "next";
        case MenuKey::Previous:
            return "previous";
        case MenuKey::Up:
            return "up";
        case MenuKey::Down:
            return "down";
        case MenuKey::Left:
            return "left";
        case MenuKey::Right:
            return "right";
    }
    return "";
}

bool menuKeyNamed(const std::string& name, MenuKey& key) {
    for (int n = 0;; ++n) {
        const auto k = static_cast<MenuKey>(n);
        const char* known = menuKeyName(k);
        if (*known == '\0') return false;
        if (name == known) {
            key = k;
            return true;
        }
    }
}

}  // namespace engine
