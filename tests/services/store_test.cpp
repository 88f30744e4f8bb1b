// The store on its own (no engine) over real files: its log lines go to standard error, which
// the tests read.
#include "engine/services/store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/posix/posix_persistence.h"
#include "tests/services/temp_dir.h"

using engine::Store;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

platform::PosixPersistence files;

// A store over real files at `path`.
Store storeAt(const std::string& path) {
    return Store({path, &files});
}

// Names of the entries in `folder`, sorted.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class StoreTest : public testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("store.json");
};

TEST_F(StoreTest, ValuesSurviveAFlushAndAReloadAndAbsentKeysReadZero) {
    {
        Store store = storeAt(path);
        EXPECT_EQ(store.getInt("HIGHSCORE"), 0);
        store.setInt("HIGHSCORE", 12);
        store.setInt("GAMESPLAYED", 3);
        store.setInt("NEGATIVE", -2147483647 - 1);
        store.setInt("HIGHSCORE", 13);  // the last write wins
        EXPECT_TRUE(store.flush());
    }
    EXPECT_EQ(nlohmann::json::parse(readFile(path)),
              (nlohmann::json{{"GAMESPLAYED", 3}, {"HIGHSCORE", 13}, {"NEGATIVE", -2147483648LL}}));
    // Nothing but the file itself is left in the folder (no temporary file).
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});

    Store again = storeAt(path);
    EXPECT_EQ(again.getInt("HIGHSCORE"), 13);
    EXPECT_EQ(again.getInt("GAMESPLAYED"), 3);
    EXPECT_EQ(again.getInt("NEGATIVE"), -2147483647 - 1);
    EXPECT_EQ(again.getInt("HIGHSCORETWO"), 0);
}

TEST_F(StoreTest, AMissingFileIsAFirstLaunchAndTheFolderIsCreatedOnFlush) {
    const std::string nested = dir.file("a/b/store.json");
    CaptureStderr();
    Store store = storeAt(nested);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_TRUE(store.values().empty());
    store.setInt("GAMESPLAYED", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(storeAt(nested).getInt("GAMESPLAYED"), 1);
}

TEST(StoreMemory, WithoutAPathNothingIsWritten) {
    TempDir dir;
    Store store;
    store.setInt("HIGHSCORE", 4);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.getInt("HIGHSCORE"), 4);
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(StoreTest, AFailedFlushReportsFalseLogsOnceAndLeavesNoTemporaryFile) {
    // The folder cannot be created: its parent is a regular file.
    writeFile(dir.file("plain"), "x");
    Store blocked = storeAt(dir.file("plain/store.json"));
    blocked.setInt("HIGHSCORE", 1);
    CaptureStderr();
    EXPECT_FALSE(blocked.flush());
    const std::string log = GetCapturedStderr();
    EXPECT_NE(log.find("tiltorbit: store: could not write " + dir.file("plain/store.json")),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // The rename fails (a non-empty folder sits where the file goes): what is there stays, and
    // the temporary file is removed.
    Store store = storeAt(path);
    std::filesystem::create_directory(path);
    writeFile(path + "/keep", "old");
    store.setInt("HIGHSCORE", 2);
    CaptureStderr();
    EXPECT_FALSE(store.flush());
    GetCapturedStderr();
    EXPECT_EQ(readFile(path + "/keep"), "old");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"plain", "store.json"}));
}

struct CorruptCase {
    const char* name;
    const char* text;
    const char* reason;
};

class CorruptStoreTest : public StoreTest, public testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStoreTest, IsSetAsideWithALogLineAndTheStoreStartsEmpty) {
    const CorruptCase& c = GetParam();
    writeFile(path, c.text);
    CaptureStderr();
    Store store = storeAt(path);
    const std::string log = GetCapturedStderr();

    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(log, "tiltorbit: store: " + path + " could not be read (" + c.reason +
                       "); set aside as " + path + ".corrupt-1; starting empty\n");
    EXPECT_EQ(readFile(path + ".corrupt-1"), c.text);  // kept byte for byte

    // The next flush writes a fresh file and leaves the set-aside copy alone.
    store.setInt("GAMESPLAYED", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(path)), (nlohmann::json{{"GAMESPLAYED", 1}}));
    EXPECT_EQ(readFile(path + ".corrupt-1"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptStoreTest,
    testing::Values(CorruptCase{"Empty", "", "not valid JSON at byte 1"},
                    CorruptCase{"Truncated", "{\"HIGHSCORE\":1", "not valid JSON at byte 15"},
                    CorruptCase{"Array", "[1,2]", "not a JSON object"},
                    CorruptCase{"Number", "7", "not a JSON object"},
                    CorruptCase{"StringValue", "{\"HIGHSCORE\":\"3\"}",
                                "the value of \"HIGHSCORE\" is not an integer"},
                    CorruptCase{"Float", "{\"A\":1,\"HIGHSCORE\":1.5}",
                                "the value of \"HIGHSCORE\" is not an integer"},
                    CorruptCase{"Exponent", "{\"HIGHSCORE\":1e2}",
                                "the value of \"HIGHSCORE\" is not an integer"},
                    CorruptCase{"TooBig", "{\"HIGHSCORE\":2147483648}",
                                "the value of \"HIGHSCORE\" is out of range"},
                    CorruptCase{"TooSmall", "{\"HIGHSCORE\":-2147483649}",
                                "the value of \"HIGHSCORE\" is out of range"},
                    CorruptCase{"Huge", "{\"HIGHSCORE\":123456789012345678901234567890}",
                                "the value of \"HIGHSCORE\" is not an integer"},
                    CorruptCase{"Nested", "{\"HIGHSCORE\":{\"x\":1}}",
                                "the value of \"HIGHSCORE\" is not an integer"},
                    // Beyond a double's range: the parser itself refuses the number.
                    CorruptCase{"BeyondDouble", "{\"HIGHSCORE\":1e400}",
                                "a number in it is out of range"},
                    CorruptCase{"BeyondDoubleNegative", "{\"A\":1,\"B\":-1e400}",
                                "a number in it is out of range"}),
    [](const testing::TestParamInfo<CorruptCase>& param) { return param.param.name; });

TEST_F(StoreTest, ASecondCorruptFileTakesTheNextFreeName) {
    writeFile(path + ".corrupt-1", "earlier");
    writeFile(path, "garbage");
    CaptureStderr();
    Store store = storeAt(path);
    EXPECT_NE(GetCapturedStderr().find("set aside as " + path + ".corrupt-2;"), std::string::npos);
    EXPECT_EQ(readFile(path + ".corrupt-1"), "earlier");
    EXPECT_EQ(readFile(path + ".corrupt-2"), "garbage");
}

TEST_F(StoreTest, TheLimitsOfAnIntAndAnEmptyObjectAreValid) {
    writeFile(path, "{\"MAX\":2147483647,\"MIN\":-2147483648}");
    CaptureStderr();
    Store store = storeAt(path);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(store.getInt("MAX"), 2147483647);
    EXPECT_EQ(store.getInt("MIN"), -2147483647 - 1);

    writeFile(path, "{}");
    EXPECT_TRUE(storeAt(path).values().empty());
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});
}

// A store file is read up to its bound and without building a document: a file over 1 MiB is
// set aside unread past the bound, and deep nesting is refused as cheaply as any other text.
// A file of exactly the limit is read.
TEST_F(StoreTest, AFileOverItsBoundOrNestedDeepIsSetAsideAsACorruptOne) {
    const std::size_t limit = engine::kMaxStoreBytes;
    const std::string atLimit = "{\"A\":7" + std::string(limit - 7, ' ') + "}";
    ASSERT_EQ(atLimit.size(), limit);
    writeFile(path, atLimit);
    CaptureStderr();
    EXPECT_EQ(storeAt(path).getInt("A"), 7);
    EXPECT_EQ(GetCapturedStderr(), "");

    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {atLimit + "\n", "larger than 1048576 bytes"},
        {std::string(50 * limit, '['), "larger than 1048576 bytes"},
        {std::string(limit, '['), "not valid JSON at byte 1048577"},
        {"{\"A\":" + std::string(limit / 2 - 4, '[') + std::string(limit / 2 - 4, ']') + "}",
         "the value of \"A\" is not an integer"},
        // A key given twice keeps its last value, as in a parsed document.
        {"{\"A\":[1],\"A\":2,\"B\":\"x\"}", "the value of \"B\" is not an integer"},
        {"{\"B\":1,\"A\":2147483648}", "the value of \"A\" is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::filesystem::remove(path + ".corrupt-1");
        writeFile(path, c.text);
        CaptureStderr();
        Store store = storeAt(path);
        EXPECT_EQ(GetCapturedStderr(), "tiltorbit: store: " + path + " could not be read (" +
                                           c.reason + "); set aside as " + path +
                                           ".corrupt-1; starting empty\n");
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(readFile(path + ".corrupt-1"), c.text);  // kept byte for byte
    }
    std::map<std::string, int> values;
    EXPECT_EQ(engine::readStoreText("{\"A\":[1],\"A\":2}", values), "");
    EXPECT_EQ(values, (std::map<std::string, int>{{"A", 2}}));
}

TEST_F(StoreTest, AFolderAtThePathIsNamedAsSuchAndNeitherMovedNorWrittenTo) {
    std::filesystem::create_directory(path);
    writeFile(path + "/keep", "old");
    CaptureStderr();
    Store store = storeAt(path);
    store.setInt("HIGHSCORE", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(GetCapturedStderr(), "tiltorbit: store: " + path +
                                       " is a folder, not a file; keeping the store in memory "
                                       "only\n");
    EXPECT_TRUE(store.detached());
    EXPECT_EQ(store.getInt("HIGHSCORE"), 3);  // the run goes on with its values in memory
    EXPECT_EQ(readFile(path + "/keep"), "old");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});
}

// Temporary files of writers that died mid-flush go when a store loads; a file that a running
// writer holds (its lock, here taken through a second open file) stays, and so do other files
// (another store's, a name the writer never makes).
TEST_F(StoreTest, LoadingRemovesTheTemporaryFilesOfDeadWritersOnly) {
    writeFile(path, "{\"HIGHSCORE\":7}");
    writeFile(path + ".tmp-4001", "{\"HIGHSCORE\":8");
    writeFile(path + ".tmp-4002", "");
    writeFile(path + ".tmp-4003", "{\"HIGHSCORE\":9}");
    writeFile(dir.file("other.json.tmp-4004"), "x");
    writeFile(path + ".tmp-notes", "mine");
    writeFile(path + ".corrupt-1", "y");
    const int running = ::open((path + ".tmp-4003").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);

    CaptureStderr();
    Store store = storeAt(path);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(store.getInt("HIGHSCORE"), 7);
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"other.json.tmp-4004", "store.json", "store.json.corrupt-1",
                                        "store.json.tmp-4003", "store.json.tmp-notes"}));
    // Its own flush works beside the running writer's file, which it leaves alone.
    store.setInt("HIGHSCORE", 10);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(readFile(path + ".tmp-4003"), "{\"HIGHSCORE\":9}");

    ::close(running);  // the writer is gone: the next load removes its file
    Store later = storeAt(path);
    EXPECT_EQ(later.getInt("HIGHSCORE"), 10);
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"other.json.tmp-4004", "store.json", "store.json.corrupt-1",
                                        "store.json.tmp-notes"}));
}

// A FIFO (like any file that is not a regular one) is named as such, never opened (that would
// wait for a writer), moved or written.
TEST_F(StoreTest, AFifoAtThePathIsNamedAsSuchAndNeitherOpenedMovedNorWrittenTo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    CaptureStderr();
    Store store = storeAt(path);
    store.setInt("HIGHSCORE", 3);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(GetCapturedStderr(), "tiltorbit: store: " + path +
                                       " is not a regular file; keeping the store in memory "
                                       "only\n");
    EXPECT_TRUE(store.detached());
    EXPECT_EQ(store.getInt("HIGHSCORE"), 3);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});
}

#ifdef __linux__
// While alive, the calling thread lacks the capabilities that let root read and search any file
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so file modes hold for root too; they come back at
// the end. Capabilities are per thread, and the store runs on the test's thread.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// A store file the player may not read (left owned by root after a run with sudo) may hold the
// best scores: it stays where it is, byte for byte, and the run plays from memory. Real files:
// mode 000 with the read override dropped, so open() itself reports EACCES.
TEST_F(StoreTest, AFileThePlayerCannotReadStaysWhereItIsAndTheRunPlaysFromMemory) {
    const std::string saved = "{\"HIGHSCORE\":40}\n";
    writeFile(path, saved);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    {
        WithoutReadOverride asAPlayer;
        const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (probe >= 0) ::close(probe);
        ASSERT_LT(probe, 0) << "the file is still readable: cannot drop the read override";
        ASSERT_EQ(errno, EACCES);

        CaptureStderr();
        Store store = storeAt(path);
        EXPECT_TRUE(store.detached());
        EXPECT_TRUE(store.values().empty());
        store.setInt("HIGHSCORE", 1);
        EXPECT_FALSE(store.flush());
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.getInt("HIGHSCORE"), 1);
        EXPECT_EQ(GetCapturedStderr(), "tiltorbit: store: " + path +
                                           " cannot be read (Permission denied); leaving it as "
                                           "it is and keeping the store in memory only\n");
    }
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});
}
#endif

// A store path that is a symbolic link (a store kept in a synced folder, say) keeps being one:
// the flush replaces the file it leads to, next to that file, for each shape of link.
TEST_F(StoreTest, AFlushWritesThroughASymbolicLinkToItsTarget) {
    struct Case {
        const char* name;
        const char* link;    // what game/store.json holds, relative to game/; "": data/store.json
                             // as an absolute path
        bool chain;          // data/middle.json is itself a link to data/store.json
        bool targetExists;   // false: a dangling link, the flush creates the target
        const char* target;  // the file that gets the content
    };
    const Case cases[] = {
        {"absolute, to a file", "", false, true, "data/store.json"},
        {"relative, to a file", "../data/store.json", false, true, "data/store.json"},
        {"dangling, into a missing folder", "../data/new/store.json", false, false,
         "data/new/store.json"},
        {"a chain of two links", "../data/middle.json", true, true, "data/store.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        std::filesystem::create_directories(root.file("game"));
        std::filesystem::create_directories(root.file("data"));
        const std::string link = root.file("game/store.json");
        const std::string target = root.file(c.target);
        if (c.targetExists) writeFile(target, "{\"HIGHSCORE\":7}");
        if (c.chain) std::filesystem::create_symlink("store.json", root.file("data/middle.json"));
        const std::string holds = c.link[0] == '\0' ? target : c.link;
        std::filesystem::create_symlink(holds, link);

        CaptureStderr();
        {
            Store store = storeAt(link);
            EXPECT_EQ(store.getInt("HIGHSCORE"), c.targetExists ? 7 : 0);
            store.setInt("HIGHSCORE", 12);
            EXPECT_TRUE(store.flush());
        }
        EXPECT_EQ(GetCapturedStderr(), "");
        ASSERT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), holds);
        EXPECT_EQ(readFile(target), "{\"HIGHSCORE\":12}\n");
        EXPECT_EQ(storeAt(link).getInt("HIGHSCORE"), 12);
        // No temporary file beside the link or beside the target.
        EXPECT_EQ(entriesOf(root.file("game")), std::vector<std::string>{"store.json"});
        EXPECT_EQ(entriesOf(std::filesystem::path(target).parent_path().string()),
                  c.chain ? (std::vector<std::string>{"middle.json", "store.json"})
                          : std::vector<std::string>{"store.json"});
    }
}

// A corrupt file behind a link is set aside beside itself; the link stays and the next flush
// creates its target afresh.
TEST_F(StoreTest, ACorruptFileBehindALinkIsSetAsideAndTheLinkStays) {
    std::filesystem::create_directories(dir.file("data"));
    const std::string target = dir.file("data/store.json");
    writeFile(target, "garbage");
    std::filesystem::create_symlink(target, path);
    CaptureStderr();
    Store store = storeAt(path);
    EXPECT_EQ(GetCapturedStderr(), "tiltorbit: store: " + path +
                                       " could not be read (not valid JSON at byte 1); set aside "
                                       "as " +
                                       target + ".corrupt-1; starting empty\n");
    store.setInt("GAMESPLAYED", 1);
    EXPECT_TRUE(store.flush());
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(readFile(target), "{\"GAMESPLAYED\":1}\n");
    EXPECT_EQ(readFile(target + ".corrupt-1"), "garbage");
}

// Two stores on one file, as two games are: each flush merges what the other wrote since.
TEST_F(StoreTest, TwoStoresOnOneFileMergeKeyByKey) {
    using engine::StoreMerge;
    std::ofstream(path) << R"({"GAMESPLAYED":3,"HIGHSCORE":10,"MUTED":0,"OTHER":7})";
    const std::map<std::string, StoreMerge> merges = {{"GAMESPLAYED", StoreMerge::Count},
                                                      {"HIGHSCORE", StoreMerge::Highest}};
    engine::StoreDef def{path, &files};
    def.merges = merges;
    Store a(def);
    Store b(def);
    const auto file = [&] { return nlohmann::json::parse(readFile(path)); };

    a.setInt("GAMESPLAYED", 4);  // A's game
    a.setInt("HIGHSCORE", 12);
    ASSERT_TRUE(a.flush());
    b.setInt("MUTED", 1);  // B knows nothing of A's game yet
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(file(),
              (nlohmann::json{{"GAMESPLAYED", 4}, {"HIGHSCORE", 12}, {"MUTED", 1}, {"OTHER", 7}}));
    // A flush leaves the store with what the file holds.
    EXPECT_EQ(b.getInt("GAMESPLAYED"), 4);
    EXPECT_EQ(b.getInt("HIGHSCORE"), 12);

    b.setInt("GAMESPLAYED", 5);  // B's game, a lower score than A's best
    b.setInt("HIGHSCORE", 11);
    ASSERT_TRUE(b.flush());
    a.setInt("GAMESPLAYED", 5);  // A's second game, counted from what A last read (4)
    a.setInt("OTHER", 7);        // set again, to the same value: still A's choice
    ASSERT_TRUE(a.flush());
    EXPECT_EQ(file(),
              (nlohmann::json{{"GAMESPLAYED", 6}, {"HIGHSCORE", 12}, {"MUTED", 1}, {"OTHER", 7}}));
    b.setInt("OTHER", 8);
    ASSERT_TRUE(b.flush());
    a.setInt("MUTED", 0);  // the last one set wins
    ASSERT_TRUE(a.flush());
    EXPECT_EQ(file(),
              (nlohmann::json{{"GAMESPLAYED", 6}, {"HIGHSCORE", 12}, {"MUTED", 0}, {"OTHER", 8}}));

    // A count stops at the largest int.
    std::ofstream(path) << R"({"GAMESPLAYED":2147483646})";
    b.setInt("GAMESPLAYED", b.getInt("GAMESPLAYED") + 2);
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(file()["GAMESPLAYED"], 2147483647);
    // The lock is the folder's: nothing is left beside the file.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"store.json"});
}

// The store's rules over a persistence that answers as told, for the answers real files give
// only with effort (a read error, a rename that fails).
class ScriptedPersistence : public engine::Persistence {
public:
    engine::StoredText answer;
    bool setAsideWorks = true;
    std::vector<std::string> calls;

    engine::StoredText read(const std::string&, std::size_t) override {
        calls.push_back("read");
        return answer;
    }
    bool replace(const std::string&, const std::string& bytes, std::string&) override {
        calls.push_back("replace " + bytes);
        return true;
    }
    std::string setAside(const std::string& path, std::string& error) override {
        calls.push_back("setAside");
        if (setAsideWorks) {
            answer = {};  // the path is free now
            return path + ".corrupt-1";
        }
        error = "Read-only file system";
        return "";
    }
    int removeLeftovers(const std::string&) override {
        calls.push_back("removeLeftovers");
        return 0;
    }
    std::unique_ptr<engine::StoreLock> lock(const std::string&, std::string&) override {
        calls.push_back("lock");
        return std::make_unique<engine::StoreLock>();
    }
    std::string defaultStorePath(std::string&) const override { return ""; }
};

TEST(StoreRules, AnUnusableFileIsNeverWrittenOverAndEachProblemIsLoggedOnce) {
    using State = engine::StoredText::State;
    struct Case {
        const char* name;
        engine::StoredText answer;
        bool setAsideWorks;
        std::vector<std::string> calls;  // after load, a set and two flushes
        const char* log;
    };
    const std::string kFresh = "replace {\"A\":1}\n";
    const Case cases[] = {
        {"unreadable, left where it is",
         {State::Unreadable, "", "Permission denied"},
         true,
         {"removeLeftovers", "read"},
         "tiltorbit: store: s.json cannot be read (Permission denied); leaving it as it is and "
         "keeping the store in memory only\n"},
        {"corrupt, set aside",
         {State::Text, "[]", ""},
         true,
         {"removeLeftovers", "read", "setAside", "lock", "read", kFresh, "lock", "read", kFresh},
         "tiltorbit: store: s.json could not be read (not a JSON object); set aside as "
         "s.json.corrupt-1; starting empty\n"},
        {"corrupt, cannot be set aside",
         {State::Text, "{", ""},
         false,
         {"removeLeftovers", "read", "setAside"},
         "tiltorbit: store: s.json could not be read (not valid JSON at byte 2) nor set aside "
         "(Read-only file system); keeping the store in memory only\n"},
        {"a folder",
         {State::NotAFile, "", "a folder, not a file"},
         true,
         {"removeLeftovers", "read"},
         "tiltorbit: store: s.json is a folder, not a file; keeping the store in memory only\n"},
        {"not a regular file",
         {State::NotAFile, "", "not a regular file"},
         true,
         {"removeLeftovers", "read"},
         "tiltorbit: store: s.json is not a regular file; keeping the store in memory only\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPersistence scripted;
        scripted.answer = c.answer;
        scripted.setAsideWorks = c.setAsideWorks;
        CaptureStderr();
        Store store({"s.json", &scripted});
        store.setInt("A", 1);
        const bool written = store.flush();
        EXPECT_EQ(store.flush(), written);
        EXPECT_EQ(GetCapturedStderr(), c.log);
        EXPECT_EQ(written, c.calls.size() > 3);
        EXPECT_EQ(scripted.calls, c.calls);
        EXPECT_EQ(store.getInt("A"), 1);
    }
}

}  // namespace
