/*
 * Builds a game from the parsed options and runs it without a window. CreateGame makes the world
 * with its systems, session, ad network, preferences and scene list; StartGame then loads the
 * first scene after the scenes it requires. RunHeadless steps frames until a limit or a quit
 * request. The calls must come in that order, since the later ones dereference the world that
 * CreateGame stores in Game.
 */
#include "app/Game.h"
#include "match/DevTools.h"
#include "ads/AdsSetup.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include "scenes/Scenes.h"
#include <functional>
#include <set>

namespace {

// Engine and game systems every world gets, in one place.
void InstallSystems(eng::World& w) {
    w.AddSystem(std::make_unique<eng::InputSystem>());
    w.AddSystem(std::make_unique<eng::ui::UISystem>());
}

// A scene's prerequisites first (depth first), each once.
bool BuildWithPrerequisites(eng::World& w, const std::string& name, std::set<std::string>& seen,
                            std::vector<std::string>& order, std::string& error) {
    // The lookup comes before the test for repeats, so an unknown prerequisite is reported at any
    // depth.
    const eng::SceneInfo* info = w.scenes().Find(name);
    if (!info) {
        error = fmt::format("unknown scene '{}'", name);
        return false;
    }
    // Marked before its prerequisites are visited, so a scene required twice is listed once and a
    // circle of requirements ends instead of recursing forever.
    if (!seen.insert(name).second) return true;
    for (auto& r : info->requires_)
        if (!BuildWithPrerequisites(w, r, seen, order, error)) return false;
    // Added after its prerequisites: if C requires B and B requires A, the order is A, B, C.
    order.push_back(name);
    return true;
}

} // namespace

bool CreateGame(const Options& opt, Game& game, std::string& error) {
    std::vector<SessionLine> lines;
    // The session is read before the world is made, so a bad file ends the start with nothing to
    // undo.
    if (!opt.inputPath.empty() && !LoadSession(opt.inputPath, lines, error)) return false;

    eng::WorldConfig cfg;
    cfg.seed = opt.seed;
    cfg.headless = opt.headless;
    cfg.screenWidth = opt.screenWidth;
    cfg.screenHeight = opt.screenHeight;
    cfg.memoryMB = opt.memoryMB;
    cfg.offline = opt.offline;
    game.world = std::make_unique<eng::World>(cfg);
    eng::World& w = *game.world;
    if (!opt.logPath.empty() && !w.log().OpenFile(opt.logPath)) {
        error = fmt::format("--log: cannot write '{}'", opt.logPath);
        return false;
    }
    InstallSystems(w);
    auto session = std::make_unique<SessionPlayer>(std::move(lines));
    game.session = w.AddSystem(std::move(session));
    // The dump functions hold the world by reference. The session is a system of that same world,
    // which sits on the heap behind a unique_ptr, so moving Game does not break the reference.
    game.session->SetDump("scene", [&w] { return DumpScene(w); });
    game.session->SetDump("prefs", [&w] { return DumpPrefs(w); });
    game.session->SetDump("ads", [&w] { return DumpAdsJson(w); });

    // The sandbox ad network: --ads configures it; a bad file stops the start.
    eng::adsdk::AdNetworkConfig adsConfig;
    if (!opt.adsPath.empty() && !LoadAdsConfig(opt.adsPath, adsConfig, error)) return false;
    // Has to precede the loading of scenes, because CreateAdsManagerObject installs a default
    // network when it finds none.
    InstallAds(w, adsConfig);

    w.SetService(std::make_unique<eng::PrefStore>(opt.prefsPath.empty() ? eng::PrefStore::DefaultPath() : opt.prefsPath));
    RegisterScenes(w);
    DevTools::SetShown(opt.tools);
    return true;
}

bool StartGame(const Options& opt, Game& game, std::string& error) {
    eng::World& w = *game.world;
    const std::string first = opt.scene.empty() ? kFirstScene : opt.scene;
    std::set<std::string> seen;
    std::vector<std::string> order;
    // The whole order is worked out before anything is loaded, so an unknown name fails without
    // leaving some scenes already built.
    if (!BuildWithPrerequisites(w, first, seen, order, error)) return false;
    for (auto& s : order) w.LoadSceneNow(s);
    return true;
}

bool RunStops(const Options& opt, const Game& game) {
    return opt.seconds || opt.frames || (game.session && game.session->hasQuit());
}

void RunHeadless(const Options& opt, Game& game) {
    eng::World& w = *game.world;
    // The step is fixed and does not follow the clock: 50 fps gives 0.02 s for each frame, however
    // long it takes to compute.
    const float dt = 1.0f / float(opt.fps);
    for (;;) {
        // The limits are tested after the frame, so at least one frame runs. With neither limit
        // set, only a quit request ends the loop.
        w.Frame(dt);
        if (w.platform().quitRequested) break;
        if (opt.frames && int64_t(w.time().frameCount) >= *opt.frames) break;
        // The margin keeps a sum of frame times that rounds just below the limit from costing one
        // more frame.
        if (opt.seconds && w.time().unscaledTime + 1e-6 >= *opt.seconds) break;
    }
    // The loop is left by break for a limit as well as for a quit request, so both ends send the
    // quit notice.
    w.SendAppQuit();
}
