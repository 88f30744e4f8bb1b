#include "engine/services/store.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/misuse.h"
#include "engine/persistence.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"

namespace engine {

namespace {

// The reason `doc` is not a JSON object of 32-bit integers, empty when it is one.
std::string invalidReason(const nlohmann::json& doc) {
    if (!doc.is_object()) return "not a JSON object";
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) return "the value of \"" + key + "\" is not an integer";
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <=
                                    static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                              : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (!fits) return "the value of \"" + key + "\" is out of range";
    }
    return "";
}

// Parses `text` into `doc`; the reason it is not usable JSON, empty when it is.
std::string parse(const std::string& text, nlohmann::json& doc) {
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return "not valid JSON at byte " + std::to_string(e.byte);
    } catch (const nlohmann::json::exception&) {
        // A number beyond a double's range (1e400) and the like.
        return "a number in it is out of range";
    }
    return "";
}

}  // namespace

std::string storeTextProblem(const std::string& text) {
    nlohmann::json doc;
    const std::string reason = parse(text, doc);
    return reason.empty() ? invalidReason(doc) : reason;
}

Store::Store(const StoreDef& def)
    : path_(def.path), persistence_(def.persistence), log_(def.log), trace_(def.trace) {
    if (!path_.empty() && persistence_ == nullptr) {
        misuse(
            "a store with a file needs a persistence: set StoreDef::persistence (the platform's)");
    }
    if (path_.empty()) values_ = def.initial;
    load();
}

void Store::logLine(const std::string& text) const {
    if (log_ != nullptr) {
        log_->write(text);
    } else {
        Log().write(text);
    }
}

int Store::getInt(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void Store::setInt(const std::string& key, int value) {
    values_[key] = value;
    if (trace_ != nullptr) trace_->storeSet(key, value);
}

void Store::load() {
    if (path_.empty()) return;
    persistence_->removeLeftovers(path_);
    const StoredText file = persistence_->read(path_);
    switch (file.state) {
        case StoredText::State::Absent:
            // Nothing saved yet, nothing to protect; a failing flush will say so.
            return;
        case StoredText::State::NotAFile:
            detached_ = true;
            logLine("store: " + path_ + " is " + file.reason +
                    "; keeping the store in memory only");
            return;
        case StoredText::State::Unreadable:
            // Its content is unknown, so it may hold the best scores (a file left owned by
            // another user): leave it where it is, untouched.
            detached_ = true;
            logLine("store: " + path_ + " cannot be read (" + file.reason +
                    "); leaving it as it is and keeping the store in memory only");
            return;
        case StoredText::State::Text:
            break;
    }
    nlohmann::json doc;
    std::string reason = parse(file.text, doc);
    if (reason.empty()) reason = invalidReason(doc);
    if (!reason.empty()) {
        setAside(reason);
        return;
    }
    for (const auto& [key, value] : doc.items()) values_[key] = value.get<int>();
}

void Store::setAside(const std::string& reason) {
    std::string error;
    const std::string aside = persistence_->setAside(path_, error);
    if (aside.empty()) {
        detached_ = true;
        logLine("store: " + path_ + " could not be read (" + reason + ") nor set aside (" + error +
                "); keeping the store in memory only");
        return;
    }
    logLine("store: " + path_ + " could not be read (" + reason + "); set aside as " + aside +
            "; starting empty");
}

bool Store::flush() {
    if (trace_ != nullptr) trace_->storeFlush();
    if (path_.empty()) return true;
    if (detached_) return false;  // logged once when the file was found unusable
    std::string error;
    if (!persistence_->replace(path_, nlohmann::json(values_).dump() + "\n", error)) {
        logLine("store: could not write " + path_ + " (" + error + ")");
        return false;
    }
    return true;
}

}  // namespace engine
