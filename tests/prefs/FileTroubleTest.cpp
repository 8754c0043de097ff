// Saved progress where the file around it is in trouble: a foreign database with
// frames still in its -wal, a folder that cannot take the journal files, journal files
// that are not files, a full disk at start, a lock that ends while the game runs, a
// damaged file, a key the file refuses.  Each row sets the trouble up, opens the store
// and says what the player must see: the values that can be read, a file that is not
// ours unchanged, one clear line, and no change lost while the game runs.
#include "engine/core/World.h"
#include "engine/prefs/PrefRetry.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/SqliteFiles.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace eng;
namespace fs = std::filesystem;
using support::Locker;
using support::ReadBytes;
using support::Sql;

namespace {

std::optional<int64_t> Stored(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<int64_t> v;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr);
        sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(q) == SQLITE_ROW) v = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return v;
}

// Runs `fn` in a child process (as a plain user when `plain`, with `fileLimit` bytes as
// the largest file it may write when not 0); its text comes back, nullopt when that
// cannot be done here.
std::optional<std::string> InChild(const std::function<std::string()>& fn, bool plain, rlim_t fileLimit = 0) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        if (plain && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        if (fileLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{fileLimit, fileLimit};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(77);
        }
        const std::string r = fn();
        if (write(out[1], r.data(), r.size()) != ssize_t(r.size())) _exit(1);
        _exit(0);
    }
    close(out[1]);
    std::string r;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) r.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child died (status " + std::to_string(status) + ")";
    return r;
}

constexpr const char* kSchema = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

} // namespace

class FileTrouble : public ::testing::Test {
public:
    fs::path dir;
    std::vector<std::string> log;
    World world;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fk-trouble-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        world.log().SetMuted(true);
        world.log().SetTap([this](std::string_view l) { log.emplace_back(l); });
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path() const { return (dir / "prefs.sqlite3").string(); }
    void Seed(int coins) {
        PrefStore s(Path());
        s.SetInt("Coins", coins);
        s.SetInt("Level", 3);
    }
    std::string Log() const {
        std::string all;
        for (const std::string& l : log) all += l + "\n";
        return all;
    }
    // The store's view of the file, as text for rows that open it in another process.
    static std::string Opened(const std::string& path, std::vector<std::string>& log) {
        log.clear();
        PrefStore s(path);
        std::string r = "coins=" + std::to_string(s.GetInt("Coins", -1)) + " readOnly=" +
                        std::to_string(s.readOnly()) + "\n";
        for (const std::string& l : log) r += l + "\n";
        return r;
    }
};

struct Trouble {
    const char* name;
    std::function<void(FileTrouble&)> check;
};

class StoreFileTrouble : public FileTrouble, public ::testing::WithParamInterface<Trouble> {};

TEST_P(StoreFileTrouble, TheValuesAreReadAndNothingOfOthersChanges) { GetParam().check(*this); }

// The journal file beside the store is not a file: the values are read from what the
// file holds, changes stay in memory with a line saying so, and the journal is left.
void OddJournal(FileTrouble& t, const std::function<bool(const std::string&)>& make, fs::file_type type) {
    t.Seed(1000);
    const std::string shm = t.Path() + "-shm";
    if (!make(shm)) GTEST_SKIP() << "cannot make it here";
    const std::string bytes = ReadBytes(t.Path());
    {
        PrefStore s(t.Path());
        EXPECT_EQ(s.GetInt("Coins"), 1000) << t.Log();
        EXPECT_EQ(s.GetInt("Level"), 3);
        EXPECT_TRUE(s.readOnly());
        s.SetInt("Coins", 1);
    }
    ASSERT_EQ(t.log.size(), 1u) << t.Log();
    EXPECT_NE(t.log[0].find("changes this run are not saved"), std::string::npos) << t.log[0];
    EXPECT_NE(t.log[0].find("-shm"), std::string::npos) << t.log[0];
    EXPECT_EQ(ReadBytes(t.Path()), bytes);
    EXPECT_EQ(fs::symlink_status(shm).type(), type);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFileTrouble, ::testing::Values(
    // A foreign WAL database with frames still in its -wal is judged without being
    // changed: the file does not grow, the -wal and -shm stay, the line is true.
    Trouble{"foreign_wal_with_frames_is_left_as_it_is", [](FileTrouble& t) {
        Sql(t.Path(), "PRAGMA journal_mode=WAL; CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine')",
            true);
        ASSERT_TRUE(fs::exists(t.Path() + "-wal"));
        ASSERT_GT(fs::file_size(t.Path() + "-wal"), 0u);
        const std::string main = ReadBytes(t.Path()), wal = ReadBytes(t.Path() + "-wal");
        {
            PrefStore s(t.Path());
            EXPECT_FALSE(s.persistent());
            s.SetInt("Coins", 5);
        }
        ASSERT_EQ(t.log.size(), 1u) << t.Log();
        EXPECT_NE(t.log[0].find("another program"), std::string::npos) << t.log[0];
        EXPECT_EQ(ReadBytes(t.Path()), main) << "the frames were finished into the file";
        EXPECT_EQ(ReadBytes(t.Path() + "-wal"), wal);
        EXPECT_TRUE(fs::exists(t.Path() + "-shm"));
    }},
    // Our own file with frames left by a killed run reads them all and goes on saving.
    Trouble{"own_wal_with_frames_is_read_whole", [](FileTrouble& t) {
        Sql(t.Path(), std::string("PRAGMA journal_mode=WAL; ") + kSchema + "; INSERT INTO prefs VALUES ('Coins', 77)",
            true);
        {
            PrefStore s(t.Path());
            EXPECT_EQ(s.GetInt("Coins"), 77);
            EXPECT_TRUE(s.persistent());
            s.SetInt("Coins", 78);
        }
        EXPECT_EQ(Stored(t.Path(), "Coins"), 78);
        EXPECT_TRUE(t.log.empty()) << t.Log();
    }},
    // A file the player may write in a folder that cannot take its journal files.
    Trouble{"read_only_folder_is_read_not_reset", [](FileTrouble& t) {
        t.Seed(1200);
        fs::permissions(t.Path(), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                      fs::perms::others_exec));
        fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const std::string path = t.Path();
        std::vector<std::string>& log = t.log;
        const auto r = InChild([&] { return FileTrouble::Opened(path, log); }, true);
        if (!r) GTEST_SKIP() << "cannot run as a plain user here";
        EXPECT_EQ(r->substr(0, r->find('\n')), "coins=1200 readOnly=1") << *r;
        EXPECT_NE(r->find("changes this run are not saved"), std::string::npos) << *r;
    }},
    // The disk is full at start (the journal files cannot grow): the values are read.
    Trouble{"full_disk_at_start_is_read_not_reset", [](FileTrouble& t) {
        t.Seed(1300);
        const std::string path = t.Path();
        std::vector<std::string>& log = t.log;
        const auto r = InChild([&] { return FileTrouble::Opened(path, log); }, false, 1024);
        if (!r) GTEST_SKIP() << "cannot limit the file size here";
        EXPECT_EQ(r->substr(0, r->find('\n')), "coins=1300 readOnly=1") << *r;
        EXPECT_NE(r->find("changes this run are not saved"), std::string::npos) << *r;
    }},
    Trouble{"shm_is_a_fifo", [](FileTrouble& t) {
        OddJournal(t, [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, fs::file_type::fifo);
    }},
    Trouble{"shm_is_a_folder", [](FileTrouble& t) {
        OddJournal(t, [](const std::string& p) { return fs::create_directory(p); }, fs::file_type::directory);
    }},
    Trouble{"shm_is_a_link", [](FileTrouble& t) {
        const std::string elsewhere = (t.dir / "elsewhere").string();
        std::ofstream(elsewhere) << "not a journal";
        OddJournal(t, [&](const std::string& p) { return symlink(elsewhere.c_str(), p.c_str()) == 0; },
                   fs::file_type::symlink);
        EXPECT_EQ(ReadBytes(elsewhere), "not a journal");
    }},
    // A change kept during a lock reaches the file about a second after the lock is
    // gone, while the game runs and writes nothing more (so kill -9 then loses nothing).
    Trouble{"kept_change_lands_on_a_timer", [](FileTrouble& t) {
        t.Seed(500);
        t.world.SetService(std::make_unique<PrefStore>(t.Path()));
        t.world.AddSystem(std::make_unique<PrefRetry>());
        {
            Locker lock(t.Path());
            ASSERT_TRUE(lock.held());
            Prefs::SetInt("Coins", 900);
            EXPECT_EQ(Prefs::store()->pendingWrites(), 1u);
            for (int i = 0; i < 5; ++i) t.world.Frame(1.0f / 60);
        }
        const auto start = std::chrono::steady_clock::now();
        while (Prefs::store()->pendingWrites() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            t.world.Frame(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(Prefs::store()->pendingWrites(), 0u);
        EXPECT_EQ(Stored(t.Path(), "Coins"), 900) << "the disk is behind memory while the game runs";
        EXPECT_NE(t.Log().find("reached"), std::string::npos) << t.Log();
    }},
    // A damaged file is reported on one line that says what was found.
    Trouble{"damage_is_said_on_one_line", [](FileTrouble& t) {
        std::string sql = kSchema;
        sql += "; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
               "INSERT INTO prefs SELECT printf('Key%04d', i), i FROM n";
        Sql(t.Path(), sql);
        {
            std::fstream f(t.Path(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096 * 3 + 8);
            for (int i = 0; i < 20; ++i) f.write("\x00\x10", 2);
        }
        { PrefStore s(t.Path()); }
        bool said = false;
        for (const std::string& l : t.log) {
            EXPECT_EQ(l.find('\n'), std::string::npos) << l;
            EXPECT_EQ(l.find("***"), std::string::npos) << l;
            said = said || (l.find("damaged") != std::string::npos && l.find("found") != std::string::npos);
        }
        EXPECT_TRUE(said) << t.Log();
    }},
    // One key the file refuses: the others are saved, and the line gives the real error.
    Trouble{"a_refused_key_does_not_hold_back_the_others", [](FileTrouble& t) {
        Sql(t.Path(), "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL CHECK (key <> 'Bad'), "
                      "value INTEGER NOT NULL); INSERT INTO prefs VALUES ('Coins', 1)");
        {
            PrefStore s(t.Path());
            ASSERT_TRUE(s.persistent()) << t.Log();
            Locker lock(t.Path());
            ASSERT_TRUE(lock.held());
            s.SetInt("Bad", 1);
            s.SetInt("Coins", 5);
            s.SetInt("Level", 2);
            EXPECT_EQ(s.pendingWrites(), 3u);
            lock.Release();
            t.log.clear();
        } // closed: the kept changes are written at quit
        EXPECT_EQ(Stored(t.Path(), "Coins"), 5);
        EXPECT_EQ(Stored(t.Path(), "Level"), 2);
        EXPECT_EQ(Stored(t.Path(), "Bad"), std::nullopt);
        const std::string all = t.Log();
        EXPECT_NE(all.find("'Bad'"), std::string::npos) << all;
        EXPECT_NE(all.find("CHECK constraint failed"), std::string::npos) << all;
        EXPECT_EQ(all.find("no transaction is active"), std::string::npos) << all;
        EXPECT_EQ(all.find("not an error"), std::string::npos) << all;
    }},
    // The quit line names what went wrong, not what a rollback said after it.
    Trouble{"the_quit_line_gives_the_real_error", [](FileTrouble& t) {
        t.Seed(10);
        {
            Locker lock(t.Path());
            ASSERT_TRUE(lock.held());
            PrefStore s(t.Path());
            s.SetInt("Coins", 11);
            s.SetInt("Level", 4);
            t.log.clear();
        } // still locked at close
        ASSERT_FALSE(t.log.empty());
        const std::string& quit = t.log.back();
        EXPECT_NE(quit.find("could not be saved"), std::string::npos) << quit;
        EXPECT_NE(quit.find("locked"), std::string::npos) << quit;
        EXPECT_EQ(quit.find("rollback"), std::string::npos) << quit;
        EXPECT_EQ(quit.find("not an error"), std::string::npos) << quit;
    }}),
    [](const auto& i) { return std::string(i.param.name); });

// With neither HOME nor XDG_DATA_HOME the default is in the current folder, and the note
// says where in full.
TEST(DefaultPath, WithoutHomeTheNoteSaysWhereProgressGoes) {
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = home ? home : "", savedXdg = xdg ? xdg : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    std::string note;
    const std::string p = PrefStore::DefaultPath(&note);
    if (home) setenv("HOME", savedHome.c_str(), 1);
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    EXPECT_EQ(p, "./freekick/prefs.sqlite3");
    EXPECT_NE(note.find((fs::current_path() / "freekick" / "prefs.sqlite3").string()), std::string::npos) << note;
    note.clear();
    PrefStore::DefaultPath(&note);
    EXPECT_TRUE(note.empty() || !home) << note;
}
