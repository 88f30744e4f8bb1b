// Runs the real tiltorbit binary headless, as a player or a bot would, and reads back what it
// wrote: exit code, standard error, the trace (one JSON object per line) and the final dump.
//
//   scenario::RunDef def;
//   def.script = "30 tap 375 667\n";
//   def.frames = 120;
//   scenario::Result r = scenario::run(def);
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_EQ(r.pushes(), (std::vector<std::string>{"IntroScene", "GameScene"}));
//
// Each run gets its own temporary folder (script, trace, dump, host file), removed when the last
// copy of its Result goes away. The binary is started with posix_spawn (no shell), so paths and
// arguments are passed as they are. A test target using this should
// add_dependencies(<target> tiltorbit) so the binary is built first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace scenario {

// A temporary folder, removed with everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Full path of `name` inside the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// How to run the binary. The run always gets --headless --assets <the build's assets>
// --seed <seed> --trace <file or -> --dump <file>, then `extraArgs`.
struct RunDef {
    // Text of the input script; empty: no --script.
    std::string script;
    // --frames; negative: leave it out (the binary's default, 600 headless).
    int frames = 600;
    std::uint32_t seed = 1;
    // Also pass --host <file> and read it back into Result::hostLines.
    bool hostFile = false;
    // Pass --trace - and read the trace from standard output instead of a file.
    bool traceOnStdout = false;
    // Further arguments, passed as they are (e.g. {"--store", folder.file("store.json")}).
    std::vector<std::string> extraArgs;
};

struct Result {
    // The exit code; 128 + the signal number when the binary was killed by a signal.
    int exitCode = -1;
    std::string stdoutText;
    std::string stderrText;
    // The trace as written, and every line of it parsed (a line that is not JSON fails the
    // running test).
    std::string traceText;
    std::vector<nlohmann::json> trace;
    // The final dump; null when the binary wrote none.
    nlohmann::json dump;
    // Lines of the --host file when RunDef::hostFile.
    std::vector<std::string> hostLines;
    // The run's folder (kept alive with the Result), for files the script wrote.
    std::shared_ptr<TempFolder> folder;

    // Trace events named `name` ("host", "sound", "push", ...), in order.
    std::vector<nlohmann::json> events(const std::string& name) const;
    // The "json" texts of the "host" events.
    std::vector<std::string> hostMessages() const;
    // The "calling_method_name" of each host message.
    std::vector<std::string> hostNames() const;
    // The "file" of each "sound" event.
    std::vector<std::string> sounds() const;
    // The "scene" of each "push" event.
    std::vector<std::string> pushes() const;
    // The "text" of each "log" event.
    std::vector<std::string> logs() const;
};

// Runs the binary as `def` says and collects what it wrote.
Result run(const RunDef& def);

// Starts `args` (args[0] is the program) without waiting, standard input from /dev/null,
// standard output to `outPath` and standard error to `errPath` (empty: to `outPath` as well).
// Returns the process id, or -1 when it cannot start.
pid_t startProcess(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath = "");

// Nodes of a dump (or of a node) matching `match`, depth first in draw order of the tree.
std::vector<nlohmann::json> findNodes(const nlohmann::json& dumpOrNode,
                                      const std::function<bool(const nlohmann::json&)>& match);
std::vector<nlohmann::json> nodesOfType(const nlohmann::json& dump, const std::string& type);
std::vector<nlohmann::json> nodesWithTexture(const nlohmann::json& dump,
                                             const std::string& texture);
std::vector<nlohmann::json> nodesWithText(const nlohmann::json& dump, const std::string& text);

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// The lines of `text`, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace scenario
