// The match flow's screen: goal counters and the pause control at the top,
// goal and miss pictures in the middle, the success, fail and pause panels,
// and the full-screen loading overlay over everything (it takes every press
// while shown, so no kick or control is used during the success sequence or
// the first seconds of a pause).  Object names are the control names.
#include "scenes/ShootWallFlow.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Build.h"
#include "engine/ui/Confetti.h"
#include "engine/ui/Spinner.h"
#include "engine/ui/Theme.h"
#include "flow/ModeHandler.h"
#include "flow/RewardPanel.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"

#include <fmt/format.h>

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

namespace theme = ui::theme;
using theme::Role;

const Vec2 kRef{1080, 1920};
const Vec2 kCentre{0.5f, 0.5f};
constexpr int kAnnouncements = 3; // pictures per list; one at random per goal or miss
// Over the goal, under the tools' column at the top left; the longest text fits on one line.
constexpr float kAnnouncementY = 250, kAnnouncementFont = 96;
const char* const kGoalTexts[kAnnouncements] = {"GOAL!", "WHAT A STRIKE!", "BRILLIANT!"};
const char* const kMissTexts[kAnnouncements] = {"MISSED!", "SO CLOSE!", "TRY AGAIN!"};
const char* const kEncouragement = "So close! Every kick is practice: take your time and try again.";
const Vec2 kStar{170, 170};
constexpr float kStarSpacing = 210;

void Control(SceneObject* card, const char* op, const std::string& label, const char* icon, float y, Role role,
             Vec4 colour) {
    ui::MakeIconButton(card, op, std::string("ModeHandler.") + op, {}, label, std::string("UI/icon_") + icon,
                       ui::Box{kCentre, {0, y}, theme::Size(role)}, colour);
}

// A panel of the match flow: the veil over the match (the object the flow shows and
// hides, taking every press) and its card with the title band.
SceneObject* Panel(SceneObject* canvas, const char* name, const char* title, float height, SceneObject** card) {
    SceneObject* p = ui::MakeScrim(canvas, name);
    *card = ui::MakeCard(p, std::string(name) + "Card", title, ui::Box{kCentre, {0, 0}, {900, height}});
    p->SetActive(false);
    return p;
}

SceneObject* Star(SceneObject* card, int i, float y) {
    const float x = kStarSpacing * float(i - 1);
    const float lift = i == 1 ? 24.f : 0.f; // the middle star a little higher
    SceneObject* star = ui::MakeImage(card, fmt::format("Star{}", i), ui::Box{{0.5f, 1}, {x, y + lift}, kStar},
                                      {1, 1, 1, 0.35f}, "UI/icon_star_empty");
    SceneObject* earned = ui::MakeImage(star, "Earned", ui::Box{kCentre, {0, 0}, kStar}, theme::kGold, "UI/icon_star");
    earned->SetActive(false);
    return star;
}

} // namespace

ModeHandler* AddMatchFlow(eng::World& w, const MatchFlowLinks& links) {
    SceneObject* obj = w.CreateObject("ModeHandler");
    auto* flow = obj->AddComponent<ModeHandler>();
    flow->ModeCount = 0; // the free-kick match
    flow->TotalShoot = 1;
    flow->_DemoShoot = links.demoShoot;
    flow->_GKDebug = links.gkDebug;
    flow->_AutoResetAfterShootFinish = links.autoReset;

    auto* audio = obj->AddComponent<eng::AudioSource>();
    flow->_AudioSource = audio;
    if (auto clip = eng::AudioClip::Load("Sound/goal_cue")) flow->SucessAudioClip.push_back(clip);
    if (auto clip = eng::AudioClip::Load("Sound/miss_cue")) flow->FailAudioClip.push_back(clip);

    SceneObject* canvas = ui::MakeCanvas(w, "FlowCanvas", kRef, 10);

    // The goals: scored / needed, on a card at the top left (the level's number is over the
    // middle, MatchHints).
    SceneObject* hud = ui::MakeImage(canvas, "GoalsCard", ui::Box{{0, 1}, {210, -130}, {340, 200}}, {0.03f, 0.08f, 0.16f, 0.72f});
    auto* hudImg = hud->GetComponent<ui::Image>();
    hudImg->look = ui::Look::Tile;
    hudImg->rounding = theme::kTileRounding;
    ui::MakeText(hud, "GoalsLabel", "Goals", ui::Box{{0.5f, 1}, {0, -45}, {300, 50}}, 38, theme::kSoftText);
    flow->ShootCountText = ui::MakeText(hud, "ShootCountText", "0", ui::Box{{0.5f, 0}, {-80, 62}, {110, 90}}, 76);
    ui::MakeText(hud, "Slash", "/", ui::Box{{0.5f, 0}, {0, 62}, {40, 90}}, 76);
    flow->TotalShootText = ui::MakeText(hud, "TotalShootText", "1", ui::Box{{0.5f, 0}, {80, 62}, {110, 90}}, 76);
    ui::MakeIconButton(canvas, "PauseGame", "ModeHandler.PauseGame", {}, {}, "UI/icon_pause",
                       ui::Box{{1, 1}, {-110, -110}, {150, 150}}, theme::kSecondary);

    for (int i = 0; i < kAnnouncements; ++i) {
        auto* t = ui::MakeText(canvas, fmt::format("GoalImage{}", i), kGoalTexts[i],
                               ui::Box{kCentre, {0, kAnnouncementY}, {1000, 200}}, kAnnouncementFont, {1, 0.9f, 0.2f, 1});
        t->object().SetActive(false);
        flow->_SuccessImage.push_back(&t->object());
        auto* m = ui::MakeText(canvas, fmt::format("MissImage{}", i), kMissTexts[i],
                               ui::Box{kCentre, {0, kAnnouncementY}, {1000, 200}}, kAnnouncementFont, {1, 0.35f, 0.3f, 1});
        m->object().SetActive(false);
        flow->_FailImage.push_back(&m->object());
    }

    // Won: the stars, the reward counting up into the balance, confetti, and the way on.
    SceneObject* card = nullptr;
    SceneObject* success = Panel(canvas, "SuccessPannel", "LEVEL COMPLETE", 1240, &card);
    auto* reward = success->AddComponent<RewardPanel>();
    for (int i = 0; i < 3; ++i) reward->stars.push_back(Star(card, i, -275));
    reward->starsLine = ui::MakeText(card, "StarsLine", "", ui::Box{kCentre, {0, 215}, {800, 70}}, 44, theme::kSoftText);
    ui::MakeImage(card, "RewardCoin", ui::Box{kCentre, {-190, 105}, {100, 100}}, {1, 1, 1, 1}, "UI/coin");
    reward->rewardText = ui::MakeText(card, "Reward", "+500", ui::Box{kCentre, {40, 105}, {300, 110}}, 90, theme::kGold);
    ui::MakeText(card, "BalanceLabel", "Coins", ui::Box{kCentre, {-110, 0}, {220, 70}}, 44, theme::kSoftText);
    reward->balanceText = ui::MakeText(card, "Balance", "0", ui::Box{kCentre, {110, 0}, {220, 70}}, 48);
    Control(card, "NextGame", "Next", "next", -130, Role::Primary, theme::kPrimary);
    Control(card, "Restart", "Replay", "replay", -320, Role::Secondary, theme::kSecondary);
    Control(card, "Home", "Home", "home", -490, Role::Secondary, theme::kSecondary);
    SceneObject* burst = w.CreateObject("Confetti", success);
    burst->AddComponent<ui::Widget>()->Stretch();
    reward->confetti = burst->AddComponent<ui::Confetti>();
    burst->SetActive(false);
    flow->SuccessPannel = success;
    flow->_RewardPanel = reward;

    SceneObject* pause = Panel(canvas, "PausePannel", "PAUSED", 1000, &card);
    Control(card, "ResumeGame", "Resume", "play", 220, Role::Primary, theme::kPrimary);
    Control(card, "Restart", "Restart", "replay", 40, Role::Secondary, theme::kSecondary);
    Control(card, "Home", "Home", "home", -140, Role::Secondary, theme::kSecondary);
    Control(card, "FailGame", "Give up", "exit", -320, Role::Secondary, theme::kDanger);
    flow->PausePannel = pause;

    // After the pause panel, so the panel of a level given up from the pause lies on top.
    SceneObject* fail = Panel(canvas, "FailPannel", "LEVEL FAILED", 960, &card);
    ui::MakeText(card, "Encouragement", kEncouragement, ui::Box{kCentre, {0, 190}, {780, 200}}, 50, theme::kSoftText);
    Control(card, "Restart", "Retry", "replay", -60, Role::Primary, theme::kPrimary);
    Control(card, "Home", "Home", "home", -250, Role::Secondary, theme::kSecondary);
    flow->FailPannel = fail;

    // Last, so it lies over everything and takes every press while shown: the match dimmed
    // behind the game's title and a spinner.
    SceneObject* loading = ui::MakeScrim(canvas, "Loadingpannel", {0.01f, 0.03f, 0.08f, 0.9f});
    ui::MakeText(loading, "LoadingTitle", "FREE KICK", ui::Box{kCentre, {0, 260}, {900, 170}}, 130, theme::kGold);
    SceneObject* spin = ui::MakeImage(loading, "Spinner", ui::Box{kCentre, {0, 0}, {200, 200}}, {1, 1, 1, 0});
    spin->AddComponent<ui::Spinner>();
    ui::MakeText(loading, "LoadingText", "Loading...", ui::Box{kCentre, {0, -200}, {900, 110}}, 64, theme::kSoftText);
    loading->SetActive(false);
    flow->Loadingpannel = loading;
    return flow;
}
