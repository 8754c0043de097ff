/*
 * Builds a world from the options, loads its first scenes and can drive it without a window to an
 * orderly end. CreateGame comes first, because StartGame needs game.world and the scenes
 * registered there; RunHeadless then plays frames until a stop condition holds. A stop signal only
 * sets a flag shared with that loop, which reads it after a frame, so quitting and saving run as
 * ordinary code and not inside the signal handler.
 */
#include "app/Game.h"
#include "match/DevTools.h"
#include "ads/AdsSetup.h"
#include "engine/files/InputFile.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefRetry.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UISystem.h"
#include "scenes/Scenes.h"
#include <csignal>
#include <functional>
#include <set>

namespace {

// Engine and game systems every world gets, in one place.
void InstallSystems(eng::World& w) {
    // SessionPlayer::Input pushes to the InputSystem without asking whether it is there, so it
    // belongs in any world that gets a session player.
    w.AddSystem(std::make_unique<eng::InputSystem>());
    w.AddSystem(std::make_unique<eng::ui::UISystem>());
    w.AddSystem(std::make_unique<eng::PrefRetry>());
}

// SIGTERM or SIGINT in a headless run: the handler only notes it; the loop ends the run
// as a quit would (the app quits, the saved progress is written) on the main thread.
volatile std::sig_atomic_t g_stopSignal = 0;
// A handler may do very little; writing a volatile sig_atomic_t is allowed. A second signal simply
// replaces the first number.
extern "C" void NoteStopSignal(int sig) { g_stopSignal = sig; }

// A scene's prerequisites first (depth first), each once.
bool BuildWithPrerequisites(eng::World& w, const std::string& name, std::set<std::string>& seen,
                            std::vector<std::string>& order, std::string& error) {
    const eng::SceneInfo* info = w.scenes().Find(name);
    if (!info) {
        error = fmt::format("unknown scene '{}'", name);
        return false;
    }
    // The name is marked before its prerequisites are visited, so scenes that need each other end
    // the recursion here instead of looping forever.
    if (!seen.insert(name).second) return true;
    for (auto& r : info->requires_)
        if (!BuildWithPrerequisites(w, r, seen, order, error)) return false;
    // Added after its prerequisites: if A needs B and B needs C, the order is C, B, A.
    order.push_back(name);
    return true;
}

} // namespace

bool CreateGame(const Options& opt, Game& game, std::string& error) {
    std::vector<SessionLine> lines;
    // The session is read before the world is made, so a bad file ends the start with nothing
    // built.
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
    // The dump functions hold the world by reference. The world lives on the heap behind
    // game.world, so moving the Game does not upset them, but they must not be called once it is
    // gone.
    game.session->SetDump("scene", [&w] { return DumpScene(w); });
    game.session->SetDump("prefs", [&w] { return DumpPrefs(w); });
    game.session->SetDump("ads", [&w] { return DumpAdsJson(w); });

    // The sandbox ad network: --ads configures it; a bad file stops the start.
    static_assert(kMaxAdsBytes == eng::adsdk::kMaxConfigBytes, "the front bounds --ads as the network's reader does");
    eng::adsdk::AdNetworkConfig adsConfig;
    if (!opt.adsPath.empty()) {
        std::string text, why;
        if (!eng::ReadInputFile(opt.adsPath, kMaxAdsBytes, text, why)) {
            error = "--ads: " + why;
            return false;
        }
        if (!eng::adsdk::ParseAdNetworkConfig(text, adsConfig, why)) {
            error = fmt::format("--ads {}: {}", opt.adsPath, why);
            return false;
        }
    }
    InstallAds(w, adsConfig);

    std::string note;
    const std::string prefs = opt.prefsPath.empty() ? eng::PrefStore::DefaultPath(&note) : opt.prefsPath;
    if (!note.empty()) eng::Logf("prefs: {}", note);
    w.SetService(std::make_unique<eng::PrefStore>(prefs));
    RegisterScenes(w);
    DevTools::SetShown(opt.tools);
    return true;
}

bool StartGame(const Options& opt, Game& game, std::string& error) {
    eng::World& w = *game.world;
    const std::string first = opt.scene.empty() ? kFirstScene : opt.scene;
    std::set<std::string> seen;
    std::vector<std::string> order;
    // The full order is worked out before anything is loaded, so an unknown prerequisite deep in
    // the chain leaves no scene half started.
    if (!BuildWithPrerequisites(w, first, seen, order, error)) return false;
    for (auto& s : order) w.LoadSceneNow(s);
    return true;
}

bool RunStops(const Options& opt, const Game& game) {
    return opt.seconds || opt.frames || (game.session && game.session->hasQuit());
}

namespace {
struct sigaction g_oldTerm {}, g_oldInt {};
bool g_catching = false;
} // namespace

void CatchStopSignals() {
    // A second call must do nothing: it would save NoteStopSignal as the old handler, so the
    // restore in RunHeadless would no longer bring back the real one, and it would clear a signal
    // already noted.
    if (g_catching) return;
    struct sigaction stop {};
    stop.sa_handler = NoteStopSignal;
    sigemptyset(&stop.sa_mask);
    // Cleared before the handlers go in, so a signal that arrives right after is not wiped.
    g_stopSignal = 0;
    sigaction(SIGTERM, &stop, &g_oldTerm);
    sigaction(SIGINT, &stop, &g_oldInt);
    g_catching = true;
}

int RunHeadless(const Options& opt, Game& game) {
    eng::World& w = *game.world;
    const float dt = 1.0f / float(opt.fps);
    CatchStopSignals(); // already, when the run was headless from the start
    for (;;) {
        // The frame runs before the tests, so at least one frame is played even when a signal came
        // during the start.
        w.Frame(dt);
        if (g_stopSignal) break;
        if (w.platform().quitRequested) break;
        if (opt.frames && int64_t(w.time().frameCount) >= *opt.frames) break;
        // Summed frame times can end a hair short of the target; without the 1e-6, a run of 5 s
        // could play one frame more.
        if (opt.seconds && w.time().unscaledTime + 1e-6 >= *opt.seconds) break;
    }
    const int sig = g_stopSignal;
    if (sig) eng::Logf("stopped by signal {} at {:.3f} s; the app quits and its progress is saved", sig,
                       double(w.time().unscaledTime));
    // Quit first, then flush, so that what the game stores while quitting is written too. The old
    // handlers come back only afterwards, so a second signal during the save is just noted.
    w.SendAppQuit();
    eng::Prefs::Flush();
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    sigaction(SIGINT, &g_oldInt, nullptr);
    g_catching = false;
    return sig;
}
