// Fuzz target: loading the store file. Whatever the file holds, the store starts: either it
// reads the file (and then writes and reads back the same values), or it sets the file aside
// unchanged and starts empty.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/store.h"
#include "fuzz/fuzz_env.h"

namespace {

void fail(const std::string& what, const std::string& detail = "") {
    fuzz_env::fail("fuzz_store", what, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    fuzz_env::engine();  // log lines go to the quiet engine log, not standard error
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzz_env::folder() + "/store.json";
    const std::string aside = path + ".corrupt-1";
    fuzz_env::writeFile(path, bytes);

    {
        engine::Store store(path);
        std::string kept;
        if (fs::exists(aside)) {
            if (fs::exists(path)) fail("set aside but the file is still there");
            if (!fuzz_env::readFile(aside, kept) || kept != bytes) fail("set-aside file changed");
            if (!store.values().empty()) fail("set aside but not empty");
        } else {
            if (!fuzz_env::readFile(path, kept) || kept != bytes) fail("loaded file changed");
            // What was read is written and read back unchanged, and not set aside then.
            if (!store.flush()) fail("flush failed");
            engine::Store again(path);
            if (fs::exists(aside)) fail("a file the store wrote was set aside");
            if (again.values() != store.values()) fail("values changed through a flush");
        }
    }
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(aside, ec);
    return 0;
}
