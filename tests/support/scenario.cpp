/*
 * Runs the game binary as a child process and turns the files it leaves behind into a Result that
 * tests can query. run() makes a temporary folder, builds the command line, waits for the child to
 * end, and only then reads the output, trace, dump and host lines. The Result methods filter the
 * parsed trace, while findNodes() and its wrappers search the node tree of the dump. A failed
 * start or a broken JSON text is reported as a test failure but does not stop run(), so a Result
 * can be partly filled.
 */
#include "tests/support/scenario.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; startProcess() passes it on so that the child
// inherits the environment.
extern char** environ;

namespace scenario {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tiltorbit-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder: " << std::strerror(errno);
    }
    // Copied after the call, because mkdtemp writes the final name into the pattern itself.
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives empty text, which run() relies on when the child wrote no
// dump.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty entry: "a\nb\n" gives two lines. Blank lines in between are kept
// as empty strings.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Returns at once with the child's pid, or -1 if it could not start; the caller has to wait for
// the child. args[0] must be present and be a path, since posix_spawn does not search PATH. An
// empty errPath sends standard error to the same file as standard output.
pid_t startProcess(const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath) {
    std::vector<char*> argv;
    // The pointers borrow the strings in `args`, which outlive the spawn call. The list must end
    // with a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads standard input gets end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errPath.empty()) {
        // File actions run in the order they were added, so standard output is already the file
        // when it is duplicated. Sharing one descriptor also shares the write position, so the two
        // streams do not overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

namespace {

// Starts `args` and waits for it; returns the exit code (128 + signal when killed).
int spawnAndWait(const std::vector<std::string>& args, const std::string& outPath,
                 const std::string& errPath) {
    const pid_t pid = startProcess(args, outPath, errPath);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << args[0];
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so EINTR just tries again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid: " << std::strerror(errno);
            return -1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by signal 11 gives 139, which keeps it apart from a normal exit with 11.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// An event without the field gives an empty string, so the result stays in step with `events`. A
// field that is present but not a string makes value() throw.
std::vector<std::string> fieldOf(const std::vector<nlohmann::json>& events, const char* field) {
    std::vector<std::string> out;
    for (const auto& ev : events) out.push_back(ev.value(field, ""));
    return out;
}

// Depth first, parents before children. The search goes on below a match, so a nested match is
// returned by itself and also inside its parent's copy.
void collect(const nlohmann::json& node, const std::function<bool(const nlohmann::json&)>& match,
             std::vector<nlohmann::json>& out) {
    if (!node.is_object()) return;
    if (match(node)) out.push_back(node);
    auto children = node.find("children");
    if (children != node.end() && children->is_array()) {
        for (const auto& child : *children) collect(child, match, out);
    }
}

}  // namespace

Result run(const RunDef& def) {
    Result r;
    // The Result shares ownership of the folder, so the files stay on disk after run() returns,
    // until the last copy of the Result is gone.
    r.folder = std::make_shared<TempFolder>();
    const TempFolder& dir = *r.folder;

    std::vector<std::string> args = {
        TILT_BINARY, "--headless",
        "--assets",  TILT_ASSETS_DIR,
        "--seed",    std::to_string(def.seed),
        "--trace",   def.traceOnStdout ? std::string("-") : dir.file("trace.jsonl"),
        "--dump",    dir.file("dump.json")};
    // A negative count leaves the option out; 0 is still passed on.
    if (def.frames >= 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(def.frames));
    }
    if (!def.script.empty()) {
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the child starts.
        std::ofstream(dir.file("script.txt"), std::ios::binary) << def.script;
        args.push_back("--script");
        args.push_back(dir.file("script.txt"));
    }
    if (def.hostFile) {
        args.push_back("--host");
        args.push_back(dir.file("host.jsonl"));
    }
    args.insert(args.end(), def.extraArgs.begin(), def.extraArgs.end());

    r.exitCode = spawnAndWait(args, dir.file("stdout.txt"), dir.file("stderr.txt"));
    r.stdoutText = readFile(dir.file("stdout.txt"));
    r.stderrText = readFile(dir.file("stderr.txt"));

    // With the trace on standard output, any other text printed there fails the JSON parse below.
    r.traceText = def.traceOnStdout ? r.stdoutText : readFile(dir.file("trace.jsonl"));
    for (const std::string& line : splitLines(r.traceText)) {
        // Parsing line by line loses only the broken line; the events around it are still kept.
        try {
            r.trace.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "trace line is not JSON: " << line << " (" << e.what() << ")";
        }
    }
    const std::string dumpText = readFile(dir.file("dump.json"));
    // A missing or empty dump is not a failure here; r.dump just stays as it was created.
    if (!dumpText.empty()) {
        try {
            r.dump = nlohmann::json::parse(dumpText);
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "the dump is not JSON: " << e.what();
        }
    }
    if (def.hostFile) r.hostLines = splitLines(readFile(dir.file("host.jsonl")));
    return r;
}

std::vector<nlohmann::json> Result::events(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& ev : trace) {
        if (ev.value("event", "") == name) out.push_back(ev);
    }
    return out;
}

std::vector<std::string> Result::hostMessages() const {
    return fieldOf(events("host"), "json");
}

std::vector<std::string> Result::hostNames() const {
    std::vector<std::string> out;
    for (const std::string& text : hostMessages()) {
        // With false as the last argument, bad JSON gives a discarded value instead of an
        // exception. That is not an object, so the message yields an empty name and the list stays
        // in step with hostMessages().
        const auto msg = nlohmann::json::parse(text, nullptr, false);
        out.push_back(msg.is_object() ? msg.value("calling_method_name", "") : "");
    }
    return out;
}

std::vector<std::string> Result::sounds() const {
    return fieldOf(events("sound"), "file");
}

std::vector<std::string> Result::pushes() const {
    return fieldOf(events("push"), "scene");
}

std::vector<std::string> Result::logs() const {
    return fieldOf(events("log"), "text");
}

std::vector<nlohmann::json> findNodes(const nlohmann::json& dumpOrNode,
                                      const std::function<bool(const nlohmann::json&)>& match) {
    std::vector<nlohmann::json> out;
    const nlohmann::json* roots = nullptr;
    // Takes a whole dump, a scene, or a single node, which is then tested itself along with its
    // children. Each key is checked first because operator[] on const JSON must not be given a
    // missing key.
    if (dumpOrNode.contains("scene") && dumpOrNode["scene"].contains("nodes")) {
        roots = &dumpOrNode["scene"]["nodes"];
    } else if (dumpOrNode.contains("nodes")) {
        roots = &dumpOrNode["nodes"];
    }
    if (roots != nullptr && roots->is_array()) {
        for (const auto& node : *roots) collect(node, match, out);
    } else {
        collect(dumpOrNode, match, out);
    }
    return out;
}

std::vector<nlohmann::json> nodesOfType(const nlohmann::json& dump, const std::string& type) {
    // A node without the field compares as an empty string, so it matches only when an empty
    // string is asked for; the two searches below work the same way.
    return findNodes(dump, [&](const nlohmann::json& n) { return n.value("type", "") == type; });
}

std::vector<nlohmann::json> nodesWithTexture(const nlohmann::json& dump,
                                             const std::string& texture) {
    return findNodes(dump,
                     [&](const nlohmann::json& n) { return n.value("texture", "") == texture; });
}

std::vector<nlohmann::json> nodesWithText(const nlohmann::json& dump, const std::string& text) {
    return findNodes(dump, [&](const nlohmann::json& n) { return n.value("text", "") == text; });
}

}  // namespace scenario
