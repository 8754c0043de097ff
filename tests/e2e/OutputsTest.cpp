// What the game writes and reads from the command line: no output ever lands on the
// saved progress, its journal files, the session or the ads file being read, whatever
// path or link leads there; inputs are plain files of a bounded size; a price from the
// file never pays the player; the run says where progress goes without a home; and a
// headless run told to stop saves what it kept.
#include "RunGame.h"
#include "tests/support/SqliteFiles.h"
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using support::ReadBytes;
using support::Sql;

namespace {

std::string Progress(const std::string& path, const std::string& values) {
    Sql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);" + values);
    return path;
}

// A device node of the test's own, like /dev/null (1, 3); false when none can be made here.
bool NullDevice(const std::string& path) { return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

std::string Log(const GameRun& r) {
    std::string s;
    for (const std::string& l : r.lines) s += l + "\n";
    return s + r.err;
}

} // namespace

// Each row makes its files in its own folder, gives the game its flags, and checks what
// came of it.
struct OutputCase {
    const char* name;
    std::function<void(const std::string& dir)> run;
};

class FrontOutputs : public ::testing::TestWithParam<OutputCase> {};

TEST_P(FrontOutputs, NothingOfOursIsWrittenOverAndInputsAreBounded) {
    const std::string dir = fs::path(TempPath("x")).parent_path().string();
    GetParam().run(dir);
}

// Refused before the game starts: exit 2, the message names `flag`, the file is unchanged.
void Refused(const std::vector<std::string>& args, const char* flag, const std::string& kept,
             const std::string& env = {}) {
    const std::string before = kept.empty() ? "" : ReadBytes(kept);
    const GameRun run = RunGame(args, {}, env);
    EXPECT_EQ(run.exitCode, 2) << Log(run);
    EXPECT_NE(run.err.find(flag), std::string::npos) << run.err;
    EXPECT_TRUE(run.lines.empty()) << "the game must not have started: " << Log(run);
    if (!kept.empty()) {
        EXPECT_EQ(ReadBytes(kept), before) << kept << " was changed";
    }
}

const std::vector<std::string> kRun{"--headless", "--seconds", "1"};

std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> a = kRun;
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontOutputs, ::testing::Values(
    // A price below zero or beyond the int range from the file: the player stays locked
    // and the coins never wrap.
    OutputCase{"shop_price_from_the_file_never_pays", [](const std::string& dir) {
        for (const auto& [price, coins] : {std::pair<int64_t, int>{-1, 2147483647}, std::pair<int64_t, int>{-1000, 0},
                                           std::pair<int64_t, int>{int64_t(1) << 32, 2147483647}}) {
            const std::string p = Progress(dir + "/p" + std::to_string(price) + ".sqlite3",
                fmt::format("INSERT INTO prefs VALUES ('SetState', 1), ('VehiclePrice1', {}), ('Coins', {});", price,
                            coins));
            const GameRun run = RunGame({"--headless", "--prefs", p, "--scene", "MainMenu"},
                                        "{\"t\":0.3,\"call\":\"MainmenuHandler.RightVehicleSelection\"}\n"
                                        "{\"t\":0.4,\"call\":\"MainmenuHandler.BuyVehicle\"}\n"
                                        "{\"t\":0.5,\"dump\":\"prefs\"}\n{\"t\":0.6,\"quit\":true}\n");
            ASSERT_EQ(run.exitCode, 0) << Log(run);
            const nlohmann::json prefs = run.Dump("prefs");
            EXPECT_EQ(prefs["Coins"], coins) << prefs.dump();
            EXPECT_EQ(prefs["VehiclePrice1"], std::min<int64_t>(price, 2147483647)) << "still locked: " << prefs.dump();
            EXPECT_NE(Log(run).find("not a price"), std::string::npos) << Log(run);
        }
    }},
    OutputCase{"screenshot_onto_the_progress_file", [](const std::string& dir) {
        const std::string p = Progress(dir + "/p.sqlite3", "INSERT INTO prefs VALUES ('Coins', 5);");
        Refused(With({"--prefs", p, "--screenshot", "0:" + p}), "--screenshot", p);
        Refused(With({"--prefs", p, "--screenshot", "0:" + dir + "/./p.sqlite3-wal"}), "--screenshot", p);
    }},
    OutputCase{"screenshot_onto_the_default_progress_file", [](const std::string& dir) {
        fs::create_directories(dir + "/data/freekick");
        const std::string p = Progress(dir + "/data/freekick/prefs.sqlite3", "INSERT INTO prefs VALUES ('Coins', 5);");
        Refused(With({"--screenshot", "0:" + p}), "--screenshot", p, "XDG_DATA_HOME=" + dir + "/data");
    }},
    OutputCase{"log_onto_the_ads_file", [](const std::string& dir) {
        const std::string ads = dir + "/a.json";
        std::ofstream(ads) << "{}";
        Refused(With({"--prefs", ":memory:", "--log", ads, "--ads", ads}), "--log", ads);
        fs::create_hard_link(ads, dir + "/hard.json");
        Refused(With({"--prefs", ":memory:", "--log", dir + "/hard.json", "--ads", ads}), "--log", ads);
    }},
    OutputCase{"log_onto_the_session", [](const std::string& dir) {
        const std::string s = dir + "/s.jsonl";
        std::ofstream(s) << "{\"t\":0.5,\"quit\":true}\n";
        Refused(With({"--prefs", ":memory:", "--log", s, "--input", s}), "--log", s);
    }},
    // SQLite keeps the -wal beside the file a link leads to: the log may not land there,
    // nor through a link that leads there before that file exists.
    OutputCase{"log_through_a_linked_progress_file", [](const std::string& dir) {
        fs::create_directories(dir + "/real");
        const std::string target = Progress(dir + "/real/target.sqlite3", "INSERT INTO prefs VALUES ('Coins', 5);");
        fs::create_symlink(target, dir + "/link.sqlite3");
        Refused(With({"--prefs", dir + "/link.sqlite3", "--log", target + "-wal"}), "--log", target);
        fs::create_symlink(target + "-wal", dir + "/log.txt");
        Refused(With({"--prefs", dir + "/link.sqlite3", "--log", dir + "/log.txt"}), "--log", target);
        EXPECT_FALSE(fs::exists(target + "-wal"));
    }},
    // Only regular files are read, each with a bound.
    OutputCase{"input_and_ads_that_are_devices", [](const std::string& dir) {
        if (!NullDevice(dir + "/null")) GTEST_SKIP() << "cannot make a device node here (needs root)";
        Refused(With({"--prefs", ":memory:", "--input", dir + "/null"}), "device", "");
        Refused(With({"--prefs", ":memory:", "--ads", dir + "/null"}), "device", "");
    }},
    OutputCase{"input_that_is_a_fifo", [](const std::string& dir) {
        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
        // Bounded in time too: a FIFO without a writer would otherwise be waited on for ever.
        const GameRun run = RunGame(With({"--prefs", ":memory:", "--input", dir + "/fifo"}), {}, "timeout 60");
        EXPECT_EQ(run.exitCode, 2) << Log(run);
        EXPECT_NE(run.err.find("FIFO"), std::string::npos) << run.err;
    }},
    OutputCase{"inputs_beyond_their_bounds", [](const std::string& dir) {
        const std::string big = dir + "/big.jsonl";
        { std::ofstream(big) << "{\"t\":0.5,\"quit\":true}\n"; }
        fs::resize_file(big, (size_t(64) << 20) + 1);
        Refused(With({"--prefs", ":memory:", "--input", big}), "64 MB", big);
        const std::string ads = dir + "/big.json";
        { std::ofstream(ads) << std::string((size_t(1) << 20), ' ') << "{}"; }
        Refused(With({"--prefs", ":memory:", "--ads", ads}), "1 MB", ads);
    }},
    OutputCase{"no_home_says_where_progress_goes", [](const std::string& dir) {
        const GameRun run = RunGame({"--headless", "--frames", "2"}, {}, "-u HOME -u XDG_DATA_HOME -C " + dir);
        ASSERT_EQ(run.exitCode, 0) << Log(run);
        EXPECT_NE(Log(run).find(fs::canonical(dir).string() + "/freekick/prefs.sqlite3"), std::string::npos)
            << Log(run);
        EXPECT_TRUE(fs::exists(dir + "/freekick/prefs.sqlite3"));
    }}),
    [](const auto& i) { return std::string(i.param.name); });

// SIGTERM to a headless run whose writes are kept (another program holds a lock): the
// run ends as a quit does and the kept changes reach the file once the lock is gone.
TEST(FrontStop, SigtermInAHeadlessRunSavesWhatWasKept) {
    const std::string p = Progress(TempPath("p.sqlite3"), "PRAGMA journal_mode=WAL;");
    int release[2], ready[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t locker = fork();
    if (locker == 0) {
        sqlite3* db = nullptr;
        char ok = sqlite3_open(p.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES ('Other', 1)", nullptr, nullptr,
                               nullptr) == SQLITE_OK ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(1);
        pollfd f{release[0], POLLIN, 0};
        poll(&f, 1, 30000);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    char ok = 'n';
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    const std::string logPath = TempPath("log.txt");
    const pid_t game = fork();
    if (game == 0) {
        execl(FK_FREEKICK_BIN, FK_FREEKICK_BIN, "--headless", "--seconds", "100000", "--scene", "MainMenu", "--prefs",
              p.c_str(), "--log", logPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The menu seeds the shop's prices at its start: kept, since the file is locked.  A
    // loaded machine may take many seconds to get there; the locker holds on for 30.
    for (int i = 0; i < 1400 && ReadBytes(logPath).find("failed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(game, SIGTERM);
    if (write(release[1], "x", 1) != 1) {}
    int status = 0;
    waitpid(game, &status, 0);
    waitpid(locker, nullptr, 0);
    const std::string log = ReadBytes(logPath);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal, nothing saved: " << log;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_NE(log.find("stopped by signal"), std::string::npos) << log;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'SetState'", -1, &q, nullptr);
    EXPECT_EQ(sqlite3_step(q), SQLITE_ROW) << "the kept changes were lost: " << log;
    sqlite3_finalize(q);
    sqlite3_close(db);
}
