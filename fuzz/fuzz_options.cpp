// Fuzz target: the command-line flags. The input is an argument vector, one argument per
// NUL-separated piece. Any vector is either refused with a one-line message, or accepted as
// options within their documented ranges.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/options.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "fuzz_options: %s %s\n", what, detail.c_str());
    std::abort();
}

std::vector<std::string> splitOnNul(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size == 0) return args;
    std::string arg;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += static_cast<char>(data[i]);
        }
    }
    args.push_back(arg);
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = splitOnNul(data, size);
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(args, options, error)) {
        if (error.empty()) fail("refused without a message");
        // The refusal is printed as one line: arguments in it are escaped.
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                fail("refusal with a control character", error);
        return 0;
    }
    if (options.frames && *options.frames < 0) fail("negative frame count");
    if (options.autoplayMode != 0 && options.autoplayMode != 1) fail("autoplay mode not 0 or 1");
    if (options.autoplayMode == 1 && !options.autoplay) fail("autoplay mode without autoplay");
    if (options.size && (options.size->width < 1 || options.size->height < 1 ||
                         options.size->width > 16384 || options.size->height > 16384))
        fail("size out of range");
    if (options.store && options.store->empty()) fail("empty store path accepted");

    return 0;
}
