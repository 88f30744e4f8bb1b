#include "fuzz/fuzz_env.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/support/fake_platform.h"

namespace fuzz_env {

namespace {

struct Env {
    Env() : dir(makeFolder()), eng(std::make_unique<testing_support::FakePlatform>(), def(dir)) {
        eng.log().setQuiet(true);
    }
    ~Env() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::string makeFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tilt-fuzz-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) fail("fuzz_env", "cannot create a temporary folder");
        std::filesystem::create_directories(tmpl + "/physics");
        return tmpl;
    }
    static engine::EngineDef def(const std::string& assets) {
        engine::EngineDef d;
        d.assetsDir = assets;
        return d;
    }

    std::string dir;
    engine::Engine eng;
};

Env& env() {
    static Env e;
    return e;
}

}  // namespace

engine::Engine& engine() {
    return env().eng;
}

const std::string& folder() {
    return env().dir;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) fail("fuzz_env", "cannot write", path);
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void fail(const char* name, const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s %s\n", name, what.c_str(), detail.c_str());
    std::abort();
}

}  // namespace fuzz_env
