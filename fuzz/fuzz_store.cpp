// Fuzz target: loading the store file. Whatever the file holds, the store starts: either it
// reads the file (and then writes and reads back the same values), or it sets the file aside
// unchanged and starts empty. The file lives in memory here; the store's rules are the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/persistence.h"
#include "engine/services/log.h"
#include "engine/services/store.h"
#include "fuzz/fuzz_env.h"

namespace {

void fail(const std::string& what, const std::string& detail = "") {
    fuzz_env::fail("fuzz_store", what, detail);
}

// Files as a map from path to bytes.
class MemoryFiles : public engine::Persistence {
public:
    std::map<std::string, std::string> files;

    engine::StoredText read(const std::string& path) override {
        engine::StoredText out;
        auto it = files.find(path);
        if (it != files.end()) {
            out.state = engine::StoredText::State::Text;
            out.text = it->second;
        }
        return out;
    }
    bool replace(const std::string& path, const std::string& bytes, std::string&) override {
        files[path] = bytes;
        return true;
    }
    std::string setAside(const std::string& path, std::string&) override {
        std::string aside;
        for (int n = 1; files.count(aside = path + ".corrupt-" + std::to_string(n)) != 0; ++n) {
        }
        files[aside] = files[path];
        files.erase(path);
        return aside;
    }
    int removeLeftovers(const std::string&) override { return 0; }
    std::string defaultStorePath(std::string& why) const override {
        why = "in memory";
        return "";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = "store.json", aside = "store.json.corrupt-1";
    MemoryFiles files;
    files.files[path] = bytes;
    engine::Log log;
    log.setQuiet(true);
    engine::StoreDef def;
    def.path = path;
    def.persistence = &files;
    def.log = &log;

    engine::Store store(def);
    if (store.detached()) fail("detached from a file it could set aside");
    if (files.files.count(aside) != 0) {
        if (files.files.count(path) != 0) fail("set aside but the file is still there");
        if (files.files[aside] != bytes) fail("set-aside file changed");
        if (!store.values().empty()) fail("set aside but not empty");
        return 0;
    }
    if (files.files[path] != bytes) fail("loaded file changed");
    // What was read is written and read back unchanged, and not set aside then.
    if (!store.flush()) fail("flush failed");
    engine::Store again(def);
    if (files.files.count(aside) != 0) fail("a file the store wrote was set aside");
    if (again.values() != store.values()) fail("values changed through a flush");
    return 0;
}
