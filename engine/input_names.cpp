#include "engine/input_names.h"

namespace engine {

namespace {

using Type = InputEvent::Type;

// Every type, for the look-up by name; inputTypeName's switch makes the compiler ask for a name
// of each new type, and the tests check that every named type is listed here.
constexpr Type kTypes[] = {Type::TouchDown,  Type::TouchUp, Type::KeyUp,      Type::Background,
                           Type::Foreground, Type::Quit,    Type::ToggleMute, Type::ToggleSymbols};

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
    for (Type t : kTypes) {
        if (name == inputTypeName(t)) {
            type = t;
            return true;
        }
    }
    return false;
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
