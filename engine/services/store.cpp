#include "engine/services/store.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/misuse.h"
#include "engine/persistence.h"
#include "engine/services/log.h"
#include "engine/services/trace.h"

namespace engine {

namespace {

// Reads a store's text event by event, building no document: whatever the text holds, it costs
// a bit per level of nesting, so a file of a million '[' is refused as cheaply as any other.
// Like a parsed document, a key given twice keeps its last value, and the problems are reported
// for the first key in sorted order.
class StoreReader : public nlohmann::json::json_sax_t {
public:
    // A key's value, or what is wrong with it.
    struct Value {
        int value = 0;
        const char* problem = nullptr;  // "is not an integer", "is out of range"
    };
    std::map<std::string, Value> values;
    bool topIsObject = false;
    std::string syntax;  // what makes the text no JSON at all, empty if nothing

    bool null() override { return put(notInteger()); }
    bool boolean(bool) override { return put(notInteger()); }
    bool number_integer(number_integer_t v) override {
        const bool fits =
            v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        return put(fits ? Value{static_cast<int>(v), nullptr} : outOfRange());
    }
    bool number_unsigned(number_unsigned_t v) override {
        const bool fits = v <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max());
        return put(fits ? Value{static_cast<int>(v), nullptr} : outOfRange());
    }
    bool number_float(number_float_t, const string_t&) override { return put(notInteger()); }
    bool string(string_t&) override { return put(notInteger()); }
    bool binary(binary_t&) override { return put(notInteger()); }
    bool start_object(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::json::exception& e) override {
        // A number beyond a double's range (1e400) is the lexer's out_of_range, not a syntax
        // error.
        syntax = dynamic_cast<const nlohmann::json::parse_error*>(&e) != nullptr
                     ? "not valid JSON at byte " + std::to_string(position)
                     : "a number in it is out of range";
        return false;
    }

private:
    static Value notInteger() { return {0, "is not an integer"}; }
    static Value outOfRange() { return {0, "is out of range"}; }
    // A value that is not an object or an array: one of the store's when directly in the top
    // object.
    bool put(Value v) {
        if (depth_ == 1) values[key_] = v;
        return true;
    }
    bool open(bool object) {
        if (depth_ == 0) topIsObject = object;
        if (depth_ == 1) values[key_] = notInteger();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    std::string key_;
};

}  // namespace

std::string readStoreText(const std::string& text, std::map<std::string, int>& out) {
    StoreReader reader;
    nlohmann::json::sax_parse(text, &reader);
    if (!reader.syntax.empty()) return reader.syntax;
    if (!reader.topIsObject) return "not a JSON object";
    std::map<std::string, int> values;
    for (const auto& [key, value] : reader.values) {
        if (value.problem != nullptr) return "the value of \"" + key + "\" " + value.problem;
        values[key] = value.value;
    }
    out = std::move(values);
    return "";
}

std::string storeTextProblem(const std::string& text) {
    std::map<std::string, int> values;
    return readStoreText(text, values);
}

Store::Store(const StoreDef& def)
    : path_(def.path),
      persistence_(def.persistence),
      log_(def.log),
      trace_(def.trace),
      merges_(def.merges) {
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
    setSinceRead_.insert(key);
    if (trace_ != nullptr) trace_->storeSet(key, value);
}

void Store::load() {
    if (path_.empty()) return;
    persistence_->removeLeftovers(path_);
    if (readFile(values_)) read_ = values_;
}

bool Store::readFile(std::map<std::string, int>& out) {
    out.clear();
    const StoredText file = persistence_->read(path_, kMaxStoreBytes);
    switch (file.state) {
        case StoredText::State::Absent:
            // Nothing saved yet, nothing to protect; a failing flush will say so.
            return true;
        case StoredText::State::NotAFile:
            detached_ = true;
            logLine("store: " + path_ + " is " + file.reason +
                    "; keeping the store in memory only");
            return false;
        case StoredText::State::Unreadable:
            // Its content is unknown, so it may hold the best scores (a file left owned by
            // another user): leave it where it is, untouched.
            detached_ = true;
            logLine("store: " + path_ + " cannot be read (" + file.reason +
                    "); leaving it as it is and keeping the store in memory only");
            return false;
        case StoredText::State::Text:
            break;
    }
    if (file.text.size() > kMaxStoreBytes) {
        setAside("larger than " + std::to_string(kMaxStoreBytes) + " bytes");
        return !detached_;
    }
    std::map<std::string, int> values;
    const std::string reason = readStoreText(file.text, values);
    if (!reason.empty()) {
        setAside(reason);
        return !detached_;
    }
    out = std::move(values);
    return true;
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

std::map<std::string, int> Store::merged(const std::map<std::string, int>& theirs) const {
    std::map<std::string, int> out = theirs;
    for (const auto& [key, mine] : values_) {
        const auto rule = merges_.find(key);
        const StoreMerge merge = rule == merges_.end() ? StoreMerge::Latest : rule->second;
        const auto file = theirs.find(key);
        if (file == theirs.end()) {
            out[key] = mine;
            continue;
        }
        switch (merge) {
            case StoreMerge::Latest:
                if (setSinceRead_.count(key) != 0) out[key] = mine;
                break;
            case StoreMerge::Highest:
                out[key] = std::max(mine, file->second);
                break;
            case StoreMerge::Count: {
                const auto before = read_.find(key);
                const long long added =
                    static_cast<long long>(mine) - (before == read_.end() ? 0 : before->second);
                const long long sum = static_cast<long long>(file->second) + added;
                out[key] = static_cast<int>(std::clamp<long long>(
                    sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                break;
            }
        }
    }
    return out;
}

bool Store::flush() {
    if (trace_ != nullptr) trace_->storeFlush();
    if (path_.empty()) return true;
    if (detached_) return false;  // logged once when the file was found unusable
    std::string error;
    // From reading what the others wrote to replacing the file, no other process writes it.
    const std::unique_ptr<StoreLock> held = persistence_->lock(path_, error);
    if (!held) {
        logLine("store: could not write " + path_ + " (" + error + ")");
        return false;
    }
    std::map<std::string, int> theirs;
    if (!readFile(theirs)) return false;
    const std::map<std::string, int> next = merged(theirs);
    if (!persistence_->replace(path_, nlohmann::json(next).dump() + "\n", error)) {
        logLine("store: could not write " + path_ + " (" + error + ")");
        return false;
    }
    values_ = next;
    read_ = next;
    setSinceRead_.clear();
    return true;
}

}  // namespace engine
