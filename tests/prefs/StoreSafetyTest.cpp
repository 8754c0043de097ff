// Saved progress under hostile conditions: paths that are not files, folders that
// cannot be searched, locks held by another process, read-only and foreign files,
// values beyond 32 bits.  Progress is never lost, misread or clobbered, and a file
// that is not the store's own is never changed.
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/SqliteFiles.h"
#include "tests/support/TestWorld.h"

using namespace eng;
namespace fs = std::filesystem;
using support::Locker;
using support::ReadBytes;
using support::Sql;

namespace {

// Runs `fn` in a child process that file modes apply to (root's right to ignore them
// dropped); its result comes back as text (or how it died).  Empty when that is not
// possible here.
std::optional<std::string> AsPlainUser(const std::function<std::string()>& fn) {
    int out[2];
    // With no pipe there is no way to bring a result back, so the caller gets no value and skips
    // its test.
    if (pipe(out) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 77 is kept for a failure here, and the parent turns it into an empty
        // result, so the test is skipped instead of failed.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        // `fn` works on the child's copy of memory. Log lines it adds and expectations it fails
        // stay in the child, so whatever the test wants to judge must be in the returned text.
        const std::string r = fn();
        if (write(out[1], r.data(), r.size()) != ssize_t(r.size())) _exit(1);
        // `_exit` ends the child without static destructors or exit handlers, so it never carries
        // on as a second copy of the test program.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop below would never see the end of
    // the data.
    close(out[1]);
    std::string r;
    char buf[4096];
    // The pipe is emptied before waiting for the child. The other way round, a result larger than
    // the pipe's buffer would leave the child stuck in its write and the parent stuck in its wait.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the store's process died (status " + std::to_string(status) + ")";
    return r;
}

} // namespace

// Gives each test a folder of its own and a captured log. Tests usually build the file at Path(),
// open a PrefStore on it in an inner scope so that closing is covered too, then check the folder,
// the bytes and the number of log lines.
class StoreSafety : public ::testing::Test {
protected:
    fs::path dir;
    support::TestWorld tw_; // collects the store's log lines
    // `world` and `log` refer into `tw_`, so they must stay declared after it: members are
    // initialised in the order of declaration.
    World& world = tw_.world();
    std::vector<std::string>& log = tw_.log.lines;
    void SetUp() override {
        // The process id keeps test programs running side by side apart. A parameterised test's
        // name holds a slash, as in `.../folder`, so this can be two levels deep, which is why
        // create_directories is used.
        dir = fs::temp_directory_path() / ("fk-safety-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set outright, whatever the umask took away, so that the child of AsPlainUser can enter
        // the folder even when it runs as another user.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    }
    void TearDown() override {
        std::error_code ec;
        // Tests take rights away from files and folders; they are given back first, since a folder
        // that cannot be searched cannot be emptied. Errors go to `ec`, so a failed cleanup does
        // not throw.
        for (auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        // Not every test makes this folder; where it is absent the error just lands in `ec`.
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name = "prefs.sqlite3") const { return (dir / name).string(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to make two
        // listings comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Leaves a file written by the store itself and closed again on return. The second key lets a
    // test see that entries it did not touch survive.
    void Seed(int coins) {
        PrefStore s(Path());
        s.SetInt("Coins", coins);
        s.SetInt("SplashCount", 1);
    }
};

// Only a regular file is ever opened, written or moved: anything else at the path is
// refused with one line and left exactly as it was.
struct NotAFile { const char* name; std::function<bool(const std::string&)> make; fs::file_type type; };

class StoreRefusesNonFiles : public StoreSafety, public ::testing::WithParamInterface<NotAFile> {};

TEST_P(StoreRefusesNonFiles, StaysInMemoryAndLeavesThePathAlone) {
    const NotAFile& c = GetParam();
    // Making the object can need rights the test run lacks, as mknod does for a device; that is a
    // skip, not a failure.
    if (!c.make(Path())) GTEST_SKIP() << "cannot make " << c.name << " here";
    const auto before = Entries();
    std::string why;
    EXPECT_FALSE(PrefStore::UsablePath(Path(), why));
    {
        PrefStore s(Path());
        EXPECT_FALSE(s.persistent());
        s.SetInt("Coins", 5);
        EXPECT_EQ(s.GetInt("Coins"), 5);
        EXPECT_TRUE(s.setAsidePath().empty());
    }
    // One line covers the opening, the write and the close together; the UsablePath call before
    // them gives its reason through `why` and must add none.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("kept in memory"), std::string::npos) << log[0];
    EXPECT_EQ(Entries(), before) << "nothing moved or added";
    // symlink_status looks at the path itself without following a link, so an object swapped for a
    // link to it would show.
    EXPECT_EQ(fs::symlink_status(Path()).type(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Paths, StoreRefusesNonFiles, ::testing::Values(
    NotAFile{"folder", [](const std::string& p) {
        fs::create_directories(p + "/inside");
        std::ofstream(p + "/inside/keep.txt") << "mine";
        return true; }, fs::file_type::directory},
    NotAFile{"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, fs::file_type::fifo},
    NotAFile{"socket", [](const std::string& p) {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The address has a fixed-size path field, and the terminating zero must fit too, so a
        // path of exactly that size is already too long.
        if (p.size() >= sizeof a.sun_path) return false;
        std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
        const bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // Closing the descriptor does not remove the name: the socket stays in the folder with
        // nobody listening.
        close(s);
        return ok; }, fs::file_type::socket},
    NotAFile{"device", [](const std::string& p) {
        return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, fs::file_type::character}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(StoreSafety, UnsearchableFolderKeepsProgressInMemoryWithOneLine) {
    fs::create_directories(dir / "locked");
    // Read and write without search: the folder's names can be listed, but nothing below it can be
    // reached or created.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_write);
    const std::string p = (dir / "locked" / "freekick" / "prefs.sqlite3").string();
    const auto r = AsPlainUser([&] {
        log.clear();
        PrefStore s(p);
        s.SetInt("Coins", 7);
        return std::to_string(s.persistent()) + " " + std::to_string(s.GetInt("Coins")) + " " +
               std::to_string(log.size()) + " " + (log.empty() ? "" : log[0]);
    });
    if (!r) GTEST_SKIP() << "cannot run as a plain user here";
    // Not persistent (0), Coins still 7 in memory, one log line, and that line's first letter. A
    // child that died returns other text and fails here, with the text printed.
    EXPECT_EQ(r->substr(0, 7), "0 7 1 p") << *r;
    EXPECT_NE(r->find("kept in memory"), std::string::npos) << *r;
}

// Another process's lock is never taken for damage: the file stays where it is.
TEST_F(StoreSafety, ALockedFileIsLeftWhereItIsAndReadOnceFree) {
    Seed(1000);
    const std::string bytes = ReadBytes(Path());
    {
        // The exclusive locking mode is what shuts out readers as well; in SQLite's write-ahead
        // mode BEGIN EXCLUSIVE alone would still let them in. The update sets each value to
        // itself, so it makes the locker a real writer without altering any progress.
        Locker lock(Path(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value");
        ASSERT_TRUE(lock.held());
        PrefStore s(Path());
        EXPECT_FALSE(s.persistent());
        EXPECT_TRUE(s.setAsidePath().empty());
        s.SetInt("Coins", 3); // kept in memory; never written over the real progress
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("locked by another program"), std::string::npos) << log[0];
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.sqlite3"});
    EXPECT_EQ(ReadBytes(Path()), bytes);
    // A lock let go while the store waits for it is no trouble at all.
    log.clear();
    Locker brief(Path(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value", 100);
    ASSERT_TRUE(brief.held());
    PrefStore s(Path());
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.GetInt("Coins"), 1000);
    // The message after `<<` is evaluated only on failure, when the log has a first line to show.
    EXPECT_TRUE(log.empty()) << log[0];
}

// A write that meets a lock keeps its value and reaches the file later: at the next
// write, or when the store closes.
struct LateSave { const char* name; bool writeAgain; bool lockedAtOpen; };

class StoreKeepsLockedWrites : public StoreSafety, public ::testing::WithParamInterface<LateSave> {};

TEST_P(StoreKeepsLockedWrites, TheValueReachesTheFileOnceTheLockIsGone) {
    Seed(500);
    if (GetParam().lockedAtOpen) Sql(Path(), "PRAGMA journal_mode=DELETE"); // as an older copy may have left it
    {
        // Exactly one of the two lockers is filled: `early` before the store opens, `late` after
        // it has read the file. BEGIN IMMEDIATE holds off other writers but not readers, so the
        // store can still load 500.
        std::optional<Locker> early;
        if (GetParam().lockedAtOpen) early.emplace(Path(), "BEGIN IMMEDIATE; UPDATE prefs SET value = value");
        PrefStore s(Path());
        EXPECT_EQ(s.GetInt("Coins"), 500) << "a writer's lock does not stop reading";
        std::optional<Locker> late;
        if (!GetParam().lockedAtOpen) late.emplace(Path(), "BEGIN IMMEDIATE; UPDATE prefs SET value = value");
        Locker& lock = early ? *early : *late;
        ASSERT_TRUE(lock.held());
        s.SetInt("Coins", 1000);
        EXPECT_EQ(s.GetInt("Coins"), 1000);
        EXPECT_EQ(s.pendingWrites(), 1u);
        EXPECT_TRUE(s.persistent()) << "one lock is not the end of saving";
        s.SetInt("Level", 4); // still locked: both kept, one line said so
        EXPECT_EQ(s.pendingWrites(), 2u);
        EXPECT_EQ(log.size(), 1u);
        lock.Release();
        if (GetParam().writeAgain) {
            // Writing a third key also carries the two waiting ones to the file, so the count
            // drops from 2 to 0. Without this step, only closing the store at the end of the block
            // can save them.
            s.SetInt("SelectedMode", 1);
            EXPECT_EQ(s.pendingWrites(), 0u);
        }
    }
    // A fresh store has nothing in memory from the first one, so these values can only come from
    // the file.
    PrefStore again(Path());
    EXPECT_EQ(again.GetInt("Coins"), 1000);
    EXPECT_EQ(again.GetInt("Level"), 4);
    EXPECT_EQ(again.GetInt("SplashCount"), 1);
}

INSTANTIATE_TEST_SUITE_P(When, StoreKeepsLockedWrites,
    ::testing::Values(LateSave{"at_the_next_write", true, false}, LateSave{"at_close", false, false},
                      LateSave{"locked_since_open", true, true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(StoreSafety, AReadOnlyFileIsReadAndChangesAreNotSaved) {
    Seed(1500);
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string bytes = ReadBytes(Path());
    const auto r = AsPlainUser([&] {
        log.clear();
        PrefStore s(Path());
        // Read before the write, so the result shows both the stored 1500 and the 9 that lives
        // only in memory.
        const int coins = s.GetInt("Coins");
        s.SetInt("Coins", 9);
        return std::to_string(coins) + " " + std::to_string(s.GetInt("Coins")) + " " + std::to_string(s.readOnly()) +
               " " + std::to_string(log.size()) + " " + (log.empty() ? "" : log[0]);
    });
    if (!r) GTEST_SKIP() << "cannot run as a plain user here";
    // Stored coins, coins after the write, the read-only flag and the number of log lines. The
    // closing space matters: without it, 10 lines would pass for 1.
    EXPECT_EQ(r->substr(0, 11), "1500 9 1 1 ") << *r;
    EXPECT_NE(r->find("read-only"), std::string::npos) << *r;
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

// A sound database of another program is judged before anything changes in it, and
// is left byte-identical, in place.
struct Foreign { const char* name; const char* sql; };

class StoreLeavesForeignFiles : public StoreSafety, public ::testing::WithParamInterface<Foreign> {};

TEST_P(StoreLeavesForeignFiles, ByteIdenticalAndProgressInMemory) {
    Sql(Path(), GetParam().sql);
    const std::string bytes = ReadBytes(Path());
    {
        PrefStore s(Path());
        EXPECT_FALSE(s.persistent());
        s.SetInt("Coins", 5);
        EXPECT_TRUE(s.setAsidePath().empty());
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("another program"), std::string::npos) << log[0];
    // The listing also shows that no journal file was left beside the foreign one.
    EXPECT_EQ(Entries(), std::vector<std::string>{"prefs.sqlite3"});
    EXPECT_EQ(ReadBytes(Path()), bytes);
}

// The shapes rule out shortcuts: a fitting `prefs` table does not make the file the store's when
// another table is present, nor does the table's name when its columns differ, and a file with
// only a view is not an empty one.
INSTANTIATE_TEST_SUITE_P(Shapes, StoreLeavesForeignFiles, ::testing::Values(
    Foreign{"other_table", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes VALUES (1, 'x')"},
    Foreign{"prefs_and_more", "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                              "CREATE TABLE users (name TEXT)"},
    Foreign{"prefs_other_columns", "CREATE TABLE prefs (name TEXT, setting TEXT, updated REAL)"},
    Foreign{"a_view", "CREATE VIEW answer AS SELECT 42"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(StoreSafety, AnEmptyFileOrDatabaseBecomesTheStore) {
    for (const char* sql : {"", "PRAGMA user_version = 0"}) {
        // Removes the store made in the round before, so each kind of file starts afresh; removing
        // a missing file is no error.
        fs::remove(Path());
        if (*sql) Sql(Path(), sql);
        else std::ofstream(Path()).flush();
        { PrefStore s(Path()); EXPECT_TRUE(s.persistent()); s.SetInt("Coins", 8); }
        PrefStore s(Path());
        EXPECT_EQ(s.GetInt("Coins"), 8);
    }
    EXPECT_TRUE(log.empty());
}

// Stored values beyond 32 bits are read held at the int range, with a line, and the
// file keeps what it holds until the game writes that key.
struct Stored { const char* name; const char* sqlValue; std::optional<int> reads; };

class StoreReadsWideValues : public StoreSafety, public ::testing::WithParamInterface<Stored> {};

TEST_P(StoreReadsWideValues, HeldAtTheRangeNeverWrapped) {
    const Stored& c = GetParam();
    Seed(1);
    // The value goes in as a bare SQL literal. The same text is compared with quote()'s output at
    // the end, so it must be spelt the way SQLite prints it, such as `1.5e+20` or `'lots'` with
    // its quotes.
    Sql(Path(), std::string("INSERT INTO prefs VALUES ('Wide', ") + c.sqlValue + ")");
    {
        PrefStore s(Path());
        // Asks all() first, because GetInt alone could not tell a key that was left out from one
        // that holds a default.
        EXPECT_EQ(s.all().count("Wide") ? std::optional<int>(s.GetInt("Wide")) : std::nullopt, c.reads);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("'Wide'"), std::string::npos) << log[0];
        s.SetInt("Coins", 2); // other writes leave the wide value alone
    }
    sqlite3* db = nullptr;
    sqlite3_open(Path().c_str(), &db);
    sqlite3_stmt* q = nullptr;
    // quote() shows the type along with the value, so 2.5 rewritten as 2, or text turned into a
    // number, would be noticed.
    sqlite3_prepare_v2(db, "SELECT quote(value) FROM prefs WHERE key = 'Wide'", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // Copied at once, since SQLite's text pointer is no longer valid after the statement is
    // finalized.
    const std::string kept = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(kept, c.sqlValue);
}

// Cutting to 32 bits would give plausible wrong numbers: 2147483648 would become INT_MIN,
// 4294967297 (2^32 + 1) would become 1, and -1099511627776 (-2^40) would become 0. The text value
// has no number to hold, so its key is not loaded.
INSTANTIATE_TEST_SUITE_P(Values, StoreReadsWideValues, ::testing::Values(
    Stored{"just_above", "2147483648", INT_MAX},
    Stored{"far_above", "4294967297", INT_MAX},
    Stored{"far_below", "-1099511627776", INT_MIN},
    Stored{"real", "1.5e+20", INT_MAX},
    Stored{"fraction", "2.5", 2},
    Stored{"text", "'lots'", std::nullopt}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(StoreSafety, AddingHoldsAtTheRangeWithALine) {
    world.SetService(std::make_unique<PrefStore>(Path()));
    Prefs::SetInt("Coins", INT_MAX - 100);
    // The true sum is 400 above INT_MAX. The second add starts at the limit and must stay there,
    // and it gets a line of its own.
    EXPECT_EQ(Prefs::AddInt("Coins", 500), INT_MAX);
    EXPECT_EQ(Prefs::AddInt("Coins", 500), INT_MAX);
    Prefs::SetInt("Debt", INT_MIN + 1);
    // INT_MIN + 1 - 2 is one below the range, so this is held too.
    EXPECT_EQ(Prefs::AddInt("Debt", -2), INT_MIN);
    EXPECT_EQ(Prefs::AddInt("Small", 500), 500);
    // Two lines for Coins and one for Debt; Small starts from nothing, reaches 500 and adds none.
    EXPECT_EQ(log.size(), 3u);
    world.SetService(std::make_unique<PrefStore>(":memory:")); // closes the file
    PrefStore s(Path());
    EXPECT_EQ(s.GetInt("Coins"), INT_MAX);
}

TEST(StorePaths, JournalFilesAndOtherSpellingsAreTheStore) {
    const std::string p = (fs::temp_directory_path() / "fk-paths" / "prefs.sqlite3").string();
    fs::create_directories(fs::path(p).parent_path());
    std::ofstream(p).flush();
    const std::string cwd = fs::current_path().string();
    // The bare file name only means the store while its folder is the current one, so the process
    // moves there for that check and goes back before the others.
    fs::current_path(fs::path(p).parent_path());
    EXPECT_TRUE(PrefStore::IsStoreFile(p, "prefs.sqlite3"));
    fs::current_path(cwd);
    // The folder `sub` is never created, so the last spelling cannot be looked up on disk as
    // written; it matches only once the path's dots are worked out.
    for (const std::string& f : {p, p + "-wal", p + "-shm", p + "-journal",
                                fs::path(p).parent_path().string() + "/./sub/../prefs.sqlite3"})
        EXPECT_TRUE(PrefStore::IsStoreFile(p, f)) << f;
    // Beginning with the store's path is not enough: `.log` is not one of its journal endings.
    for (const std::string& f : {p + ".log", std::string("/tmp/other.log")}) EXPECT_FALSE(PrefStore::IsStoreFile(p, f)) << f;
    // A store in memory has no file, so even the identical name is not a match.
    EXPECT_FALSE(PrefStore::IsStoreFile(":memory:", ":memory:"));
    fs::remove_all(fs::path(p).parent_path());
}
