// Many computer kicks in one process: memory stays flat, and when the scene goes
// nothing of it is left alive.  FK_SOAK_KICKS sets the count (ten thousand for the
// full soak; the default keeps CI quick).
#include "app/Game.h"
#include "match/GoalDetermine.h"
#include "match/Shoot.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
long ResidentKB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int KicksFromEnv(int fallback) {
    const char* s = std::getenv("FK_SOAK_KICKS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : fallback;
}

// Counts decided kicks (a static event, as the game's listeners join it).
struct KickCounter : eng::Component {
    int decided = 0;
    void OnCreate() override { GoalDetermine::EventFinishShoot.Add(this, &KickCounter::Decided); }
    void Decided(bool, Area) { ++decided; }
};
} // namespace

TEST(Soak, ComputerKicksKeepMemoryFlatAndLeaveNothingBehind) {
    Options opt;
    opt.headless = true;
    opt.prefsPath = ":memory:";
    opt.scene = "Demo";
    opt.seed = 7;
    Game game;
    std::string error;
    ASSERT_TRUE(CreateGame(opt, game, error)) << error;
    eng::World& w = *game.world;
    w.log().SetMuted(true);
    ASSERT_TRUE(StartGame(opt, game, error)) << error;
    eng::SceneObject* counterObj = w.CreateObject("KickCounter");
    counterObj->SurviveSceneChanges();
    auto* counter = counterObj->AddComponent<KickCounter>();

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int kicks = KicksFromEnv(1000); // the full soak under a sanitizer takes too long for CI
#else
    const int kicks = KicksFromEnv(10000);
#endif
    const int warmup = std::min(100, kicks / 4);
    long afterWarmup = 0;
    const int64_t frameLimit = int64_t(kicks) * 400;
    for (int64_t f = 0; f < frameLimit && counter->decided < kicks; ++f) {
        w.Frame(0.1f); // 12 physics steps a frame: the soak runs faster than real time
        if (!afterWarmup && counter->decided >= warmup) afterWarmup = ResidentKB();
    }
    ASSERT_EQ(counter->decided, kicks) << "the demo stopped kicking";
    const long atEnd = ResidentKB();
    std::printf("resident memory after %d kicks: %ld KB, after %d kicks: %ld KB\n", warmup, afterWarmup, kicks, atEnd);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer keeps freed memory in quarantine, so resident memory says nothing here;
    // LeakSanitizer checks for leaks at exit instead.
    (void)atEnd;
#else
    EXPECT_LE(atEnd, afterWarmup + afterWarmup / 10) << "memory grew by more than 10 %";
#endif

    // Leave the match: nothing of it may stay alive or be called.
    const auto inMatch = w.stats();
    w.LoadScene("MainMenu");
    w.Frame(0.1f);
    w.Frame(0.1f);
    const auto inMenu = w.stats();
    EXPECT_NE(inMenu.components, inMatch.components);
    EXPECT_EQ(w.FindComponent<Shoot>(true), nullptr);
    EXPECT_EQ(w.FindComponent<GoalDetermine>(true), nullptr);
    EXPECT_EQ(Shoot::EventShoot.Count(), 0u);
    EXPECT_EQ(Shoot::EventDidPrepareNewTurn.Count(), 0u);
    EXPECT_EQ(GoalDetermine::EventFinishShoot.Count(), 1u); // only the surviving counter
    EXPECT_FALSE(Shoot::share);
    EXPECT_FALSE(GoalDetermine::share);
}
