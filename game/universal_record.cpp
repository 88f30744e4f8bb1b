#include "game/universal_record.h"

#include <cstdint>
#include <limits>

namespace game {

namespace {

// One member: its name and where it lives; a flag or a 32-bit number.
struct Field {
    const char* name;
    bool Universal::*flag;
    std::int32_t Universal::*number;
};

// In declaration order.
const Field kFields[] = {
    {"TOUCH_LOCK", &Universal::TOUCH_LOCK, nullptr},
    {"SCORE", nullptr, &Universal::SCORE},
    {"HIGH_SCORE", nullptr, &Universal::HIGH_SCORE},
    {"GAMESPLAYED", nullptr, &Universal::GAMESPLAYED},
    {"BALL_TAG", nullptr, &Universal::BALL_TAG},
    {"GAME_OVER", &Universal::GAME_OVER, nullptr},
    {"GAME_STATE", nullptr, &Universal::GAME_STATE},
    {"SCORETWO", nullptr, &Universal::SCORETWO},
    {"HIGH_SCORETWO", nullptr, &Universal::HIGH_SCORETWO},
    {"AD_COUNT", nullptr, &Universal::AD_COUNT},
    {"REWARD_USED", &Universal::REWARD_USED, nullptr},
    {"REWARD_PRESSED", &Universal::REWARD_PRESSED, nullptr},
};

const Field* fieldNamed(const std::string& name) {
    for (const Field& f : kFields) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

}  // namespace

std::vector<std::pair<std::string, long long>> universalRecord(const Universal& u) {
    std::vector<std::pair<std::string, long long>> out;
    for (const Field& f : kFields) {
        out.emplace_back(f.name, f.flag != nullptr ? (u.*f.flag ? 1 : 0) : u.*f.number);
    }
    return out;
}

std::string universalJson(const Universal& u) {
    std::string out = "{";
    for (const Field& f : kFields) {
        if (out.size() > 1) out += ",";
        out += "\"" + std::string(f.name) + "\":";
        out += f.flag != nullptr ? (u.*f.flag ? "true" : "false") : std::to_string(u.*f.number);
    }
    return out + "}";
}

std::string setUniversal(const std::map<std::string, long long>& record, Universal& u) {
    for (const auto& [name, value] : record) {
        const Field* f = fieldNamed(name);
        if (f == nullptr) return "the game state has no member " + name;
        const bool flagLike = f->flag != nullptr || name == "GAME_STATE";
        if (flagLike && value != 0 && value != 1) {
            return name + " must be " + (f->flag != nullptr ? "true or false" : "0 or 1");
        }
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return name + " must be a 32-bit whole number";
        }
    }
    Universal next{};
    for (const auto& [name, value] : record) {
        const Field* f = fieldNamed(name);
        if (f->flag != nullptr) {
            next.*f->flag = value != 0;
        } else {
            next.*f->number = static_cast<std::int32_t>(value);
        }
    }
    u = next;
    return "";
}

}  // namespace game
