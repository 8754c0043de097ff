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
#include "flow/ModeHandler.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"

#include <fmt/format.h>

using eng::SceneObject;
using eng::Vec2;
using eng::Vec4;
namespace ui = eng::ui;

namespace {

const Vec2 kRef{1080, 1920};
const Vec2 kCentre{0.5f, 0.5f};
const Vec4 kPanel{0.03f, 0.1f, 0.2f, 1}; // opaque: the match's counters do not show through
const Vec4 kGreen{0.15f, 0.6f, 0.25f, 1};
const Vec4 kRed{0.7f, 0.2f, 0.2f, 1};
const Vec4 kBlue{0.15f, 0.45f, 0.85f, 1};
constexpr int kAnnouncements = 3; // pictures per list; one at random per goal or miss
// Over the goal, under the tools' column at the top left; the longest text fits on one line.
constexpr float kAnnouncementY = 250, kAnnouncementFont = 96;
const char* const kGoalTexts[kAnnouncements] = {"GOAL!", "WHAT A STRIKE!", "BRILLIANT!"};
const char* const kMissTexts[kAnnouncements] = {"MISSED!", "SO CLOSE!", "TRY AGAIN!"};

void Control(SceneObject* panel, const char* op, const std::string& label, ui::Box box, Vec4 colour) {
    ui::MakeButton(panel, op, std::string("ModeHandler.") + op, {}, label, box, colour);
}

SceneObject* Panel(SceneObject* canvas, const char* name, const char* title) {
    SceneObject* p = ui::MakePanel(canvas, name, kPanel, true);
    ui::MakeText(p, "Title", title, ui::Box{{0.5f, 0.72f}, {0, 0}, {1000, 160}}, 96);
    p->SetActive(false);
    return p;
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

    // Counters: goals scored / goals needed.
    ui::MakeText(canvas, "GoalsLabel", "Goals", ui::Box{{0, 1}, {170, -80}, {300, 80}}, 50);
    flow->ShootCountText = ui::MakeText(canvas, "ShootCountText", "0", ui::Box{{0, 1}, {110, -170}, {120, 100}}, 80);
    ui::MakeText(canvas, "Slash", "/", ui::Box{{0, 1}, {190, -170}, {40, 100}}, 80);
    flow->TotalShootText = ui::MakeText(canvas, "TotalShootText", "1", ui::Box{{0, 1}, {270, -170}, {120, 100}}, 80);
    Control(canvas, "PauseGame", "II", ui::Box{{1, 1}, {-110, -110}, {150, 150}}, kBlue);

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

    SceneObject* success = Panel(canvas, "SuccessPannel", "LEVEL COMPLETE");
    ui::MakeText(success, "Reward", "+500 coins", ui::Box{{0.5f, 0.6f}, {0, 0}, {800, 120}}, 80, {1, 0.85f, 0.1f, 1});
    Control(success, "NextGame", "Next", ui::Box{kCentre, {0, 0}, {520, 170}}, kGreen);
    Control(success, "Restart", "Replay", ui::Box{kCentre, {0, -220}, {520, 150}}, kBlue);
    Control(success, "Home", "Home", ui::Box{kCentre, {0, -410}, {520, 150}}, kRed);
    flow->SuccessPannel = success;

    SceneObject* pause = Panel(canvas, "PausePannel", "PAUSED");
    Control(pause, "ResumeGame", "Resume", ui::Box{kCentre, {0, 0}, {520, 170}}, kGreen);
    Control(pause, "Restart", "Restart", ui::Box{kCentre, {0, -220}, {520, 150}}, kBlue);
    Control(pause, "Home", "Home", ui::Box{kCentre, {0, -410}, {520, 150}}, kBlue);
    Control(pause, "FailGame", "Give up", ui::Box{kCentre, {0, -600}, {520, 150}}, kRed);
    flow->PausePannel = pause;

    // After the pause panel, so the panel of a level given up from the pause lies on top.
    SceneObject* fail = Panel(canvas, "FailPannel", "LEVEL FAILED");
    Control(fail, "Restart", "Retry", ui::Box{kCentre, {0, 0}, {520, 170}}, kGreen);
    Control(fail, "Home", "Home", ui::Box{kCentre, {0, -220}, {520, 150}}, kRed);
    flow->FailPannel = fail;

    // Last, so it lies over everything and takes every press while shown.
    SceneObject* loading = ui::MakePanel(canvas, "Loadingpannel", {0, 0, 0, 1}, true);
    ui::MakeText(loading, "LoadingText", "Loading...", ui::Box{kCentre, {0, 0}, {900, 160}}, 100);
    loading->SetActive(false);
    flow->Loadingpannel = loading;
    return flow;
}
