#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/support/TestWorld.h"

using namespace eng;
namespace fs = std::filesystem;

class PrefStoreTest : public ::testing::Test {
protected:
    fs::path dir;
    support::TestWorld tw_; // collects the store's log lines
    World& world = tw_.world();
    std::vector<std::string>& log = tw_.log.lines;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fk-prefs-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name = "prefs.sqlite3") const { return (dir / name).string(); }
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    size_t SetAsideFiles() const {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".bad-") != std::string::npos &&
                e.path().extension() != ".sqlite3-wal")
                ++n;
        return n;
    }
};

TEST_F(PrefStoreTest, ValuesSurviveReopeningAndAbsentKeysReadTheDefault) {
    {
        PrefStore s(Path());
        EXPECT_TRUE(s.persistent());
        EXPECT_EQ(s.GetInt("Coins"), 0);
        EXPECT_EQ(s.GetInt("Coins", 7), 7);
        s.SetInt("Coins", 500);
        s.SetInt("Coins", -3);
        s.SetInt("Key'); DROP TABLE prefs;--", 1); // keys are data, never SQL
        s.SetInt("VehiclePrice2", 300);
    }
    PrefStore s(Path());
    EXPECT_EQ(s.GetInt("Coins"), -3);
    EXPECT_EQ(s.GetInt("VehiclePrice2"), 300);
    EXPECT_EQ(s.GetInt("Key'); DROP TABLE prefs;--"), 1);
    EXPECT_EQ(s.all().size(), 3u);
    EXPECT_TRUE(log.empty());
}

TEST_F(PrefStoreTest, CreatesMissingFolders) {
    const std::string p = (dir / "a" / "b" / "prefs.sqlite3").string();
    { PrefStore s(p); s.SetInt("SplashCount", 1); }
    PrefStore s(p);
    EXPECT_EQ(s.GetInt("SplashCount"), 1);
}

// Files that are not a usable database: the store starts with defaults, keeps the bad
// file aside (renamed, never deleted), says so once, and works from then on.
struct BadFile { const char* name; std::string bytes; };

class BadFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, StartsWithDefaultsAndKeepsTheFileAside) {
    const BadFile& bad = GetParam();
    std::string bytes = bad.bytes;
    if (bytes == "TRUNCATED" || bytes == "BAD_PAGE") {
        // A real database cut in the middle of its pages, or with a page overwritten.
        { PrefStore s(Path()); for (int i = 0; i < 400; ++i) s.SetInt("key" + std::to_string(i), i); }
        fs::remove(Path() + "-wal");
        fs::remove(Path() + "-shm");
        std::ifstream in(Path(), std::ios::binary);
        const bool cut = bytes == "TRUNCATED";
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (cut) bytes.resize(bytes.size() / 2 + 100);
        else for (size_t i = 4096 * 2 + 8; i < 4096 * 2 + 1200; ++i) bytes[i] = char(i * 37);
    }
    Write(Path(), bytes);
    {
        PrefStore s(Path());
        EXPECT_TRUE(s.persistent()) << bad.name;
        EXPECT_EQ(s.GetInt("key1"), 0);
        ASSERT_FALSE(s.setAsidePath().empty()) << bad.name;
        EXPECT_TRUE(fs::exists(s.setAsidePath()));
        std::ifstream kept(s.setAsidePath(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);
        s.SetInt("Coins", 9);
    }
    EXPECT_GE(log.size(), 1u);
    for (auto& l : log) EXPECT_EQ(l.find("not an error"), std::string::npos) << l; // says what was found
    PrefStore again(Path());
    EXPECT_EQ(again.GetInt("Coins"), 9);
    EXPECT_TRUE(again.setAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
    ::testing::Values(BadFile{"text", "this is not a database\n"},
                      BadFile{"random", std::string("\x13\x37\xff\x00garbage\x01\x02", 14) + std::string(5000, '\xa5')},
                      BadFile{"header_only", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
                      BadFile{"truncated", "TRUNCATED"},
                      BadFile{"bad_page", "BAD_PAGE"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, RandomBytesNeverCrashTheStore) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 40; ++round) {
        std::string bytes(size_t(rng() % 9000), '\0');
        for (auto& c : bytes) c = char(rng());
        if (round % 3 == 0 && bytes.size() > 16) std::memcpy(bytes.data(), "SQLite format 3", 16);
        Write(Path(), bytes);
        PrefStore s(Path());
        s.SetInt("Coins", round);
        EXPECT_EQ(s.GetInt("Coins"), round);
    }
}

TEST_F(PrefStoreTest, UnusableFolderKeepsProgressInMemoryWithOneLogLine) {
    Write(Path("file"), "x"); // a file where a folder should be
    PrefStore s((dir / "file" / "prefs.sqlite3").string());
    EXPECT_FALSE(s.persistent());
    s.SetInt("Coins", 5);
    EXPECT_EQ(s.GetInt("Coins"), 5);
    ASSERT_EQ(log.size(), 1u); // why, and what the game does about it
    EXPECT_NE(log[0].find("kept in memory"), std::string::npos);
}

TEST_F(PrefStoreTest, FacadeReadsTheWorldsStore) {
    EXPECT_EQ(Prefs::GetInt("Coins"), 0); // no store yet: defaults
    Prefs::SetInt("Coins", 1);            // and writes go nowhere
    world.SetService(std::make_unique<PrefStore>(Path()));
    EXPECT_EQ(Prefs::GetInt("Coins"), 0);
    Prefs::SetInt("Coins", 3);
    EXPECT_EQ(Prefs::GetInt("Coins"), 3);
}

// A child writes increasing values in a loop and is killed at random moments; the file
// must always open afterwards, and each key must hold a value that was written.
TEST_F(PrefStoreTest, SurvivesBeingKilledMidWrite) {
    std::mt19937 rng(99);
    int lastSeen = -1;
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            World child;
            child.log().SetMuted(true);
            PrefStore s(Path());
            int v = s.GetInt("c"); // c is written last: every key is at least this
            for (;;) {
                ++v;
                s.SetInt("a", v);
                s.SetInt("b", v);
                s.SetInt("c", v);
            }
        }
        usleep(2000 + rng() % 30000);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        PrefStore s(Path());
        ASSERT_TRUE(s.persistent()) << "round " << round;
        ASSERT_TRUE(s.setAsidePath().empty()) << "round " << round << ": file was damaged";
        const int a = s.GetInt("a"), b = s.GetInt("b"), c = s.GetInt("c");
        // Writes go a, b, c in order, each committed: a kill leaves them at most one apart.
        EXPECT_TRUE(a >= b && b >= c && a - c <= 1) << a << " " << b << " " << c;
        EXPECT_GE(a, lastSeen) << "a committed value was lost";
        lastSeen = a;
    }
    EXPECT_GT(lastSeen, 0);
}
