// Fuzz target: loading and writing the store file through the POSIX persistence, in a scratch
// folder of this process (made once in $TMPDIR or /tmp, emptied before each input).
//
// The input is the store file's bytes, up to the first NUL byte; each byte after it puts one more
// thing in the folder first (byte % 9 picks what, byte / 9 numbers it): the path as a folder, a
// symlink to the bytes, a dangling symlink or a FIFO; a temporary file a dead writer left, or one
// a running writer holds locked; an earlier "corrupt-N" file or folder; a folder under a
// temporary name, or this process's own temporary name taken; names that only look temporary.
// An input without a NUL byte is a plain store file, as the seed corpus holds.
//
// What the store promises, checked for every input:
// - a file at the path is read (and left unchanged), or set aside unchanged as the first free
//   "<path>.corrupt-N" (through a symbolic link: the target, beside it, and the link stays);
//   something that is not a file is left alone and the store detaches;
// - starting removes the temporary files dead writers left, and nothing else;
// - a flush leaves the old file or the new one, and no temporary file of its own; what it wrote
//   is read back by the next start with the same values and is not set aside;
// - a flush keeps what another store wrote to the file since this one read it (a key only the
//   other one set), and its lock (the folder's) leaves nothing behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/persistence.h"
#include "engine/services/log.h"
#include "engine/services/store.h"
#include "fuzz/fuzz_env.h"
#include "platform/posix/posix_persistence.h"

namespace {

namespace fs = std::filesystem;

void fail(const std::string& what, const std::string& detail = "") {
    fuzz_env::fail("fuzz_store", what, detail);
}

// The scratch folder, made on first use; removed at a normal exit.
const std::string& scratch() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                              "/tilt-fuzz-store-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder", pattern);
        return pattern;
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return true;
    }();
    (void)cleanup;
    return folder;
}

// One entry of the folder as text: "file:<bytes>", "dir", "link:<target>", "fifo" or "other".
std::string describe(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) {
        std::ifstream in(p, std::ios::binary);
        return "file:" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (S_ISDIR(st.st_mode)) return "dir";
    if (S_ISLNK(st.st_mode)) return "link:" + fs::read_symlink(p).string();
    if (S_ISFIFO(st.st_mode)) return "fifo";
    return "other";
}

using Entries = std::map<std::string, std::string>;

Entries entriesOf(const std::string& folder) {
    Entries out;
    for (const auto& e : fs::directory_iterator(folder)) {
        out[e.path().filename().string()] = describe(e.path());
    }
    return out;
}

std::string show(const Entries& entries) {
    std::string text;
    for (const auto& [name, what] : entries) text += "\n  " + name + " = " + what.substr(0, 80);
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What the input put in the folder, besides the entries themselves.
struct Layout {
    enum class Path { File, Folder, Link, DanglingLink, Fifo };
    Path path = Path::File;
    std::set<std::string> deadLeftovers;  // must be gone after the start
    std::vector<int> lockedFds;           // held locked until the input is done
    bool ownTmpTaken = false;             // a folder under this process's temporary name
    // The file the store reads and replaces: the path itself, or a link's target beside it
    // (where the store's temporary and set-aside files then go too).
    std::string file = "store.json";
};

Layout build(const std::string& dir, const std::string& content, const std::string& setup) {
    Layout layout;
    // The first byte that chooses the path's kind decides, wherever it stands.
    for (const char c : setup) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (byte % 9 <= 3) {
            layout.path = static_cast<Layout::Path>(byte % 9 + 1);
            break;
        }
    }
    if (layout.path == Layout::Path::Link) layout.file = "target";
    if (layout.path == Layout::Path::DanglingLink) layout.file = "missing";
    const std::string& base = layout.file;
    const std::string own = base + ".tmp-" + std::to_string(::getpid());
    std::error_code ec;  // a name already taken by an earlier byte stays as it is
    for (const char c : setup) {
        const unsigned byte = static_cast<unsigned char>(c);
        const unsigned n = byte / 9;
        const std::string num = std::to_string(n + 1);
        std::string name;
        switch (byte % 9) {
            case 0:
            case 1:
            case 2:
            case 3:  // the path's kind (chosen above)
                continue;
            case 4:  // a dead writer's temporary file
                name = base + ".tmp-" + std::to_string(n + 40000);
                if (name == own) continue;
                writeFile(dir + "/" + name, content.substr(0, n));
                layout.deadLeftovers.insert(name);
                continue;
            case 5: {  // a running writer's, locked
                name = base + ".tmp-" + std::to_string(n + 50000);
                if (name == own || fs::exists(dir + "/" + name)) continue;
                writeFile(dir + "/" + name, "half");
                const int fd = ::open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) fail("cannot lock", name);
                layout.lockedFds.push_back(fd);
                continue;
            }
            case 6:  // an earlier corrupt file (odd: a folder)
                name = base + ".corrupt-" + std::to_string(n / 2 + 1);
                if (n % 2 == 0) {
                    writeFile(dir + "/" + name, "old " + num);
                } else {
                    fs::create_directories(dir + "/" + name, ec);
                }
                continue;
            case 7:  // a folder under a temporary name (odd: this process's own)
                if (n % 2 == 1) {
                    fs::create_directories(dir + "/" + own, ec);
                    layout.ownTmpTaken = true;
                } else if ((name = base + ".tmp-" + std::to_string(n + 60000)) != own) {
                    fs::create_directories(dir + "/" + name, ec);
                }
                continue;
            default: {  // names that only look like temporary files
                static const char* const kNames[] = {"store.json.tmp-", "store.json.tmp-1x",
                                                     "other.json.tmp-1", "store.json.tmp--1",
                                                     "store.jsontmp-1"};
                writeFile(dir + "/" + kNames[n % 5], "keep " + num);
                continue;
            }
        }
    }
    const std::string path = dir + "/store.json";
    switch (layout.path) {
        case Layout::Path::File:
            writeFile(path, content);
            break;
        case Layout::Path::Folder:
            fs::create_directories(path);
            break;
        case Layout::Path::Link:
            writeFile(dir + "/target", content);
            fs::create_symlink("target", path);
            break;
        case Layout::Path::DanglingLink:
            fs::create_symlink("missing", path);
            break;
        case Layout::Path::Fifo:
            if (::mkfifo(path.c_str(), 0644) != 0) fail("cannot make a FIFO");
            break;
    }
    return layout;
}

// The first "`file`.corrupt-N" not in `entries`.
std::string firstFreeAside(const Entries& entries, const std::string& file) {
    for (int n = 1;; ++n) {
        const std::string name = file + ".corrupt-" + std::to_string(n);
        if (entries.count(name) == 0) return name;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string content = input.substr(0, nul);
    const std::string setup = nul == std::string::npos ? "" : input.substr(nul + 1);

    const std::string& dir = scratch();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    const Layout layout = build(dir, content, setup);
    const Entries before = entriesOf(dir);
    const std::string path = dir + "/store.json",
                      own = layout.file + ".tmp-" + std::to_string(::getpid());

    platform::PosixPersistence files;
    engine::Log log;
    log.setQuiet(true);
    engine::StoreDef def;
    def.path = path;
    def.persistence = &files;
    def.log = &log;

    engine::Store store(def);
    Entries after = entriesOf(dir);
    // Everything but the store file and the dead writers' files is as it was.
    Entries expected = before;
    for (const std::string& name : layout.deadLeftovers) {
        if (after.count(name) != 0) fail("a dead writer's temporary file survived the start", name);
        expected.erase(name);
    }
    // The store works on the file itself, or through a symbolic link on its target: a file
    // behind a link is set aside beside the target, and the link stays.
    const bool linked =
        layout.path == Layout::Path::Link || layout.path == Layout::Path::DanglingLink;
    const std::string& file = layout.file;
    const std::string aside = firstFreeAside(before, file);
    const bool setAside = after.count(aside) != 0;
    const bool isFile = layout.path == Layout::Path::File || layout.path == Layout::Path::Link;
    if (setAside) {
        if (!isFile) fail("set aside what is not a file", before.at(file));
        if (after.count(file) != 0) fail("set aside but the file is still there");
        if (after.at(aside) != before.at(file)) fail("set-aside file changed");
        if (!store.values().empty()) fail("set aside but not empty");
        expected.erase(file);
        expected[aside] = before.at(file);
    }
    if (after != expected) fail("the start changed the folder", show(before) + show(after));
    if (!isFile && layout.path != Layout::Path::DanglingLink && !store.detached()) {
        fail("not detached from something that is not a file", before.at("store.json"));
    }
    if (isFile && store.detached()) fail("detached from a file it could set aside");
    if (!isFile && !store.values().empty()) fail("values without a file");

    // Another game on the same file writes first (when this one can write at all).
    const bool writable = !store.detached() && !layout.ownTmpTaken;
    if (writable) {
        engine::Store other(def);
        other.setInt("FUZZ_OTHER", 1);
        if (!other.flush()) fail("the other store's flush failed");
        after = entriesOf(dir);
    }
    const bool flushed = store.flush();
    const Entries written = entriesOf(dir);
    if (writable && store.getInt("FUZZ_OTHER") != 1) fail("the flush lost the other store's key");
    if (written.count(own) != 0 && !layout.ownTmpTaken) fail("the flush left its temporary file");
    if (store.detached() || layout.ownTmpTaken) {
        if (flushed) fail("a flush succeeded that could not write");
        // Nothing else moved: the old file is still there.
        if (written != after)
            fail("a failed flush changed the folder", show(after) + show(written));
        for (const int fd : layout.lockedFds) ::close(fd);
        return 0;
    }
    if (!flushed) fail("flush failed");
    if (linked && written.at("store.json") != before.at("store.json")) {
        fail("the flush replaced the symbolic link", show(written));
    }
    if (written.count(file) == 0 || written.at(file).rfind("file:", 0) != 0) {
        fail("the flush left no file", show(written));
    }

    // What was written is read back unchanged, and not set aside then.
    engine::Store again(def);
    if (entriesOf(dir) != written) fail("a file the store wrote was set aside or changed");
    if (again.values() != store.values()) fail("values changed through a flush");
    for (const int fd : layout.lockedFds) ::close(fd);
    return 0;
}
