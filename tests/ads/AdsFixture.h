/*
 * Builds a world in which ad behaviour is repeatable and can be checked by what it leaves behind.
 * AdsOptions is filled in first and handed to AdsWorld, which installs the network, hooks the
 * static watchers and only then creates the manager, so its start is recorded too. A test then
 * advances time with Run and looks through the recorded lists. As the watchers are static, only
 * one AdsWorld should be alive at a time.
 */
#pragma once
// A headless world with the sandbox network, an in-memory preference store and
// the ads manager, recording the log-hook texts, the reports and the debug log.
// On tests/support/TestWorld.h.
#include "ads/AdmobAdsManager.h"
#include "ads/AdmobGA_Helper.h"
#include "ads/AdsSetup.h"
#include "ads/Constant.h"
#include "ads/Logging.h"
#include "engine/adsdk/AdNetwork.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TestWorld.h"
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Readable test failures.
inline void PrintTo(AdmobGAEvents e, std::ostream* os) { *os << MemberName(e); }

struct AdsOptions {
    int64_t memoryMB = 2048;
    bool removeAds = false;
    bool testAds = true;
    bool createManager = true;
    uint64_t seed = 1;
    bool headless = true;
    eng::adsdk::AdNetworkConfig network;

    AdsOptions() : network(Default()) {}

    // Equal lower and upper latency leaves no spread, so an answer's time can be counted in
    // frames: 0.1 s is six.
    static eng::adsdk::AdNetworkConfig Default() {
        eng::adsdk::AdNetworkConfig c;
        c.defaults.fillRate = 1;
        c.defaults.latencyMin = c.defaults.latencyMax = 0.1;
        c.initLatency = 0.1;
        c.watchTime = 1;
        return c;
    }
    /// Makes one unit never fill.
    AdsOptions& Failing(const std::string& unit) {
        // Copies the defaults as they are now; later changes to them don't reach this unit.
        eng::adsdk::UnitBehaviour b = network.defaults;
        b.fillRate = 0;
        network.units[unit] = b;
        return *this;
    }
};

class AdsWorld {
    support::TestWorld tw_; // first: the members below refer into it

public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit AdsWorld(AdsOptions o = {}) : tw_(Options(o)) {
        // Stored before the manager exists, so it is already there when the manager starts.
        if (o.removeAds) eng::Prefs::SetInt("RemoveAds", 1);
        InstallAds(world, o.network);
        Logging::watcher = [this](std::string_view t) { hooks.emplace_back(t); };
        AdmobGA_Helper::reportWatcher = [this](AdmobGAEvents e) { reports.push_back(e); };
        Constant::designEventWatcher = [this](std::string_view n) { designEvents.emplace_back(n); };
        if (o.createManager) {
            eng::SceneObject* obj = world.CreateObject("AdmobAdsManager");
            obj->SetActive(false); // scene data first, then creation
            manager = obj->AddComponent<AdmobAdsManager>();
            SetAdsManagerSceneData(*manager);
            manager->enableTestAds = o.testAds;
            obj->SetActive(true);
        }
    }
    // Runs before the members are destroyed, so nothing that happens while the world is torn down
    // can write to lists already gone.
    ~AdsWorld() {
        Logging::watcher = nullptr;
        AdmobGA_Helper::reportWatcher = nullptr;
        Constant::designEventWatcher = nullptr;
    }

    // Static because it is called to initialise tw_, before the other members exist.
    static support::TestWorld::Options Options(const AdsOptions& o) {
        support::TestWorld::Options t;
        t.config.memoryMB = o.memoryMB;
        t.config.seed = o.seed;
        t.config.headless = o.headless;
        t.dt = kFrame;
        t.prefs = true;
        return t;
    }

    // Rounds to the nearest frame: 0.1 s divided by the float kFrame falls just under 6, which
    // plain truncation would make 5.
    void Run(double seconds) { tw_.Frames(int(seconds / kFrame + 0.5)); }
    /// Forgets what was recorded so far.
    void Clear() {
        hooks.clear();
        reports.clear();
        debug.clear();
        designEvents.clear();
    }
    // These three compare the whole text or value; part of a line does not match.
    bool Hooked(const std::string& t) const { return std::find(hooks.begin(), hooks.end(), t) != hooks.end(); }
    bool Reported(AdmobGAEvents e) const { return std::find(reports.begin(), reports.end(), e) != reports.end(); }
    bool Logged(const std::string& t) const { return std::find(debug.begin(), debug.end(), t) != debug.end(); }
    eng::adsdk::AdNetwork& network() { return *world.service<eng::adsdk::AdNetwork>(); }
    // The network's own running total, which Clear leaves alone; compare it before and after a
    // step.
    uint64_t requests() { return network().stats().requests; }

    eng::World& world = tw_.world();
    AdmobAdsManager* manager = nullptr;
    // Refers to the test world's own log, so Clear empties that as well.
    std::vector<std::string>& debug = tw_.log.lines;
    std::vector<std::string> hooks, designEvents;
    std::vector<AdmobGAEvents> reports;
};
