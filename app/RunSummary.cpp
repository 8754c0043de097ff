/*
 * Counts kicks and goals through listeners on two static events, and won levels by watching the
 * success panel before each render, then words the totals as text. The coin change is measured
 * from construction, so the object has to be made after the preferences are available and before
 * play begins.
 */
#include "app/RunSummary.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "flow/ModeHandler.h"
#include "flow/PrefKeys.h"
#include "match/GoalDetermine.h"
#include "match/Shoot.h"
#include <fmt/format.h>

RunSummary::RunSummary(eng::World& world) : world_(world) {
    coinsAtStart_ = eng::Prefs::GetInt(PrefKeys::Coins, 0);
    shootListener_ = Shoot::EventShoot.Add(nullptr, [this] { ++kicks_; });
    finishListener_ = GoalDetermine::EventFinishShoot.Add(nullptr, [this](bool goal, Area) { goals_ += goal ? 1 : 0; });
}

// Both listeners capture `this` and the events are static, so they must go before the object does.
RunSummary::~RunSummary() {
    Shoot::EventShoot.Remove(shootListener_);
    GoalDetermine::EventFinishShoot.Remove(finishListener_);
}

void RunSummary::BeforeRender() {
    const ModeHandler* mode = ModeHandler::instance.get();
    const eng::SceneObject* panel = mode ? mode->SuccessPannel.get() : nullptr;
    const bool shown = panel && panel->activeInHierarchy();
    // Counts the change from hidden to shown: a panel that stays up for 100 frames is one win, and
    // one that closes and opens again is two. No mode handler or no panel counts as hidden.
    if (shown && !successShown_) ++levelsWon_;
    successShown_ = shown;
}

std::string RunSummary::Text(const std::string& logPath) const {
    const int coins = eng::Prefs::GetInt(PrefKeys::Coins, 0);
    const double seconds = world_.time().unscaledTime;
    std::string s = fmt::format("summary: {:.0f} s played: {} kick{}, {} goal{}, {}\n", seconds, kicks_,
                                kicks_ == 1 ? "" : "s", goals_, goals_ == 1 ? "" : "s",
                                levelsWon_ == 0   ? std::string("no level won")
                                : levelsWon_ == 1 ? std::string("level won")
                                                  : fmt::format("{} levels won", levelsWon_));
    // The sign is always printed: from 100 coins to 120 gives "+20", from 100 to 70 gives "-30".
    s += fmt::format("summary: coins {} ({:+d} this run)\n", coins, coins - coinsAtStart_);
    s += logPath.empty() ? std::string("summary: the game's log went to standard output\n")
                         : fmt::format("summary: the game's log is in {}\n", logPath);
    return s;
}
