#include "flow/ModeHandler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphic.h"
#include "flow/AdRequests.h"
#include "flow/LevelStars.h"
#include "flow/MainmenuHandler.h"
#include "flow/PrefKeys.h"
#include "flow/RewardPanel.h"
#include "match/AutoResetAfterShootFinish.h"
#include "match/DemoShoot.h"
#include "match/GKDebug.h"
#include "match/MatchFlow.h"

using eng::Prefs;

namespace {
constexpr const char* kMatchScene = "2.ShootWall";
constexpr const char* kMenuScene = "MainMenu";
constexpr float kSceneKeeper = -1; // the row leaves the keeper level of the scene
} // namespace

// Goals needed, keeper difficulty (applied 1.2 s after start), wall kick, random ball spot.
const ModeHandler::LevelRow ModeHandler::kLevelTable[kLevels] = {
    {1, kSceneKeeper, false, false}, // 0
    {2, 0.2f, false, false},         // 1
    {2, kSceneKeeper, true, true},   // 2
    {3, 0.2f, false, false},         // 3
    {3, kSceneKeeper, true, true},   // 4
    {2, kSceneKeeper, true, true},   // 5
    {2, 0.25f, false, false},        // 6
    {3, 0.3f, false, true},          // 7
    {3, kSceneKeeper, true, true},   // 8
    {2, 0.3f, true, true},           // 9
};

void ModeHandler::OnCreate() {
    instance = this;

    // The names of this mode's keys come from the menu's records, which outlive the menu.
    auto records = MainmenuHandler::ModeRecords();
    if (records && ModeCount >= 0 && ModeCount < static_cast<int>(records->size())) {
        const auto& rec = (*records)[static_cast<size_t>(ModeCount)];
        levelKey_ = rec.LevelPlayerPref;
        unlockKey_ = rec.UnlockPlayerPref;
        LevelCount = Prefs::GetInt(levelKey_);
    } else {
        LevelCount = 0; // said once the match has started (OnStart)
    }

    MatchFlow::SetGoal.Add(this, &ModeHandler::SetGoal);
    MatchFlow::GoalAudio.Add(this, &ModeHandler::GoalAudio);
    MatchFlow::MissGoalAudio.Add(this, &ModeHandler::MissGoalAudio);
    MatchFlow::SuccessCheck.Add(this, &ModeHandler::SuccessCheck);

    auto op = [this](const char* name, void (ModeHandler::*fn)()) {
        RegisterOperation(std::string("ModeHandler.") + name, std::function<void()>([this, fn] { (this->*fn)(); }));
    };
    op("PauseGame", &ModeHandler::PauseGame);
    op("ResumeGame", &ModeHandler::ResumeGame);
    op("FailGame", &ModeHandler::FailGame);
    op("NextGame", &ModeHandler::NextGame);
    op("Home", &ModeHandler::Home);
    op("Restart", &ModeHandler::Restart);
}

void ModeHandler::OnStart() {
    if (levelKey_.empty())
        eng::Logf("ModeHandler: no main menu record for mode {}; playing level 0 without saving progress",
                  ModeCount);
    eng::Screen::SetOrientation(eng::Orientation::Portrait);
    // A level past the table (a level button beyond the ten) plays a random one of 0 to 8.
    if (LevelCount >= kLevels) LevelCount = eng::Random::Current().Range(0, 9);
    GameManager();
}

DemoShoot* ModeHandler::Turns() const {
    if (DemoShoot* d = _DemoShoot.get()) return d;
    return DemoShoot::share.get();
}

bool ModeHandler::RandomNewPos() const {
    AutoResetAfterShootFinish* a = _AutoResetAfterShootFinish.get();
    return a && a->RandomNewPos();
}

void ModeHandler::GameManager() {
    if (LevelCount >= 0 && LevelCount < kLevels) {
        const LevelRow& row = kLevelTable[LevelCount];
        TotalShoot = row.goals;
        if (row.wallKick)
            if (DemoShoot* d = Turns()) d->SetIsWallKick(true);
        if (row.randomSpot)
            if (AutoResetAfterShootFinish* a = _AutoResetAfterShootFinish.get()) a->SetRandomNewPos(true);
        if (row.keeper >= 0) StartRoutine(Gklevel(row.keeper));
    }
    if (TotalShootText) TotalShootText->text = std::to_string(TotalShoot);
    flow::LoadInterstitial();
}

eng::Routine ModeHandler::Gklevel(float gklevel) {
    co_await eng::WaitSeconds(kKeeperDelay);
    if (GKDebug* gk = _GKDebug.get()) gk->onValueChanged_LevelGK(gklevel);
}

void ModeHandler::ShowCounters() {
    if (ShootCountText) ShootCountText->text = std::to_string(ShootCount);
    if (TotalShootText) TotalShootText->text = std::to_string(TotalShoot);
}

void ModeHandler::SuccessCheck() {
    DemoShoot* turns = Turns();
    if (Goal) {
        ++ShootCount;
        if (turns) turns->Reset(RandomNewPos());
        if (ShootCount < TotalShoot) {
            Goal = false;
        } else if (!winning_) {
            // The level is won: one success sequence, one reward.
            winning_ = true;
            Invoke("SuccessGameWait", kSuccessWait, [this] { SuccessGameWait(); });
            if (auto* o = Loadingpannel.get()) o->SetActive(true);
        }
    } else {
        if (!winning_) ++Misses; // the stars count the kicks of the level, not those after its win
        if (turns) turns->Reset(RandomNewPos());
    }
    ShowCounters();
}

void ModeHandler::SuccessGameWait() {
    Invoke("delayshowinterstitial", kInterstitialAt, [this] { delayshowinterstitial(); });
    Invoke("Rewardworking", kRewardAt, [this] { Rewardworking(); });
}

void ModeHandler::delayshowinterstitial() { flow::ShowInterstitial(); }

void ModeHandler::Rewardworking() {
    if (auto* o = SuccessPannel.get()) o->SetActive(true);
    if (auto* o = Loadingpannel.get()) o->SetActive(false);
    eng::Time::SetTimeScale(0);
    const int before = Prefs::GetInt(PrefKeys::Coins);
    const int after = Prefs::AddInt(PrefKeys::Coins, kReward); // held at the top of the range, never wrapped
    // The stars of this win, kept beside the level's progress when they beat the best.
    StarsEarned = LevelStars::ForWin(Misses, TotalShoot);
    if (!levelKey_.empty() && LevelCount >= 0 && LevelCount < kLevels) LevelStars::Keep(levelKey_, LevelCount, StarsEarned);
    eng::Logf("Level {} won with {} misses: {} stars", LevelCount + 1, Misses, StarsEarned);
    if (RewardPanel* r = _RewardPanel.get()) r->Play(StarsEarned, Misses, after - before, before, after);
}

void ModeHandler::Announce(std::vector<eng::Ref<eng::SceneObject>>& images,
                           const std::vector<std::shared_ptr<eng::AudioClip>>& clips, const char* hideStep,
                           bool goal) {
    if (!clips.empty())
        if (eng::AudioSource* src = _AudioSource.get()) src->PlayOneShot(clips.front());
    if (!images.empty()) {
        Selected_Image = eng::Random::Current().Range(0, static_cast<int>(images.size()));
        if (auto* o = images[static_cast<size_t>(Selected_Image)].get()) o->SetActive(true);
    }
    if (goal) Invoke(hideStep, kAnnouncement, [this] { DisableImage(); });
    else Invoke(hideStep, kAnnouncement, [this] { DisableMissGoalImage(); });
}

void ModeHandler::GoalAudio() { Announce(_SuccessImage, SucessAudioClip, "DisableImage", true); }
void ModeHandler::MissGoalAudio() { Announce(_FailImage, FailAudioClip, "DisableMissGoalImage", false); }

// Both hide the entry at the index stored last, each in its own list (a goal and a
// miss less than 2 s apart share it); an index past the list's end hides nothing.
void ModeHandler::DisableImage() {
    if (Selected_Image >= 0 && Selected_Image < static_cast<int>(_SuccessImage.size()))
        if (auto* o = _SuccessImage[static_cast<size_t>(Selected_Image)].get()) o->SetActive(false);
}
void ModeHandler::DisableMissGoalImage() {
    if (Selected_Image >= 0 && Selected_Image < static_cast<int>(_FailImage.size()))
        if (auto* o = _FailImage[static_cast<size_t>(Selected_Image)].get()) o->SetActive(false);
}

void ModeHandler::FailGame() {
    eng::Time::SetTimeScale(0);
    // Giving up leaves the pause for good: only the fail panel's Home and Restart lead on.
    if (auto* o = PausePannel.get()) o->SetActive(false);
    if (auto* o = FailPannel.get()) o->SetActive(true);
    flow::ShowInterstitial();
}

void ModeHandler::PauseGame() {
    if (auto* o = Loadingpannel.get()) o->SetActive(true);
    if (auto* o = PausePannel.get()) o->SetActive(true);
    Invoke("disableLoading", kPauseOverlay, [this] { disableLoading(); });
    flow::ShowInterstitial();
}

void ModeHandler::disableLoading() {
    if (auto* o = Loadingpannel.get()) o->SetActive(false);
    eng::Time::SetTimeScale(0);
}

void ModeHandler::ResumeGame() {
    // A resume within the pause's first 4 s also drops the pending freeze, which
    // would otherwise stop time later with no pause panel to resume from.
    if (IsInvoking("disableLoading")) {
        CancelInvoke("disableLoading");
        if (auto* o = Loadingpannel.get()) o->SetActive(false);
    }
    eng::Time::SetTimeScale(1);
    if (auto* o = PausePannel.get()) o->SetActive(false);
    flow::LoadInterstitial();
}

void ModeHandler::NextGame() {
    eng::Time::SetTimeScale(1);
    if (ModeCount != 0) return;
    if (LevelCount <= 8 && !levelKey_.empty()) {
        if (Prefs::GetInt(unlockKey_) == LevelCount) Prefs::SetInt(unlockKey_, LevelCount + 1);
        Prefs::SetInt(levelKey_, LevelCount + 1);
    }
    world().LoadScene(kMatchScene);
}

void ModeHandler::Home() {
    eng::Time::SetTimeScale(1);
    world().LoadScene(kMenuScene);
    flow::LoadInterstitial();
}

void ModeHandler::Restart() {
    eng::Time::SetTimeScale(1);
    world().LoadScene(kMatchScene);
}
