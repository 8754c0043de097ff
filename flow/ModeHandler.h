#pragma once
// The flow of one level inside the match scene: reads the level to play from
// the mode's level key, applies its row of the level table (goals needed,
// keeper difficulty, wall, random ball spot), counts goals as the kick
// machinery reports decided kicks, greets every goal and miss with a cue and a
// picture, and ends the level with the success sequence (loading overlay,
// interstitial, reward panel, frozen time, +500 coins).  The match screen's
// controls pause, resume, give up, go on to the next level, go home or restart.
// It has no per-frame work: it acts when called or when a delayed step is due.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include <memory>
#include <string>
#include <vector>

namespace eng { class AudioClip; class AudioSource; class SceneObject; }
namespace eng::ui { class Text; }
class AutoResetAfterShootFinish;
class DemoShoot;
class GKDebug;
class RewardPanel;

class ModeHandler : public eng::Component {
public:
    /// One row of the level table; a keeper value below 0 leaves the scene's keeper level.
    struct LevelRow {
        int goals;
        float keeper;
        bool wallKick;
        bool randomSpot;
    };
    static constexpr int kLevels = 10;
    static const LevelRow kLevelTable[kLevels];
    static constexpr int kReward = 500;          ///< coins for a won level
    static constexpr float kKeeperDelay = 1.2f;  ///< level start to keeper difficulty
    static constexpr float kAnnouncement = 2.0f; ///< goal and miss pictures
    static constexpr float kSuccessWait = 0.5f;  ///< winning check to the sequence
    static constexpr float kInterstitialAt = 2.5f;
    static constexpr float kRewardAt = 5.0f;
    static constexpr float kPauseOverlay = 4.0f;

    /// The match flow of the loaded match scene (null once it is gone).
    static inline thread_local eng::Shared<ModeHandler> instance;

    // ---- scene data and state ----
    int LevelCount = 0;   ///< level being played, 0-based
    int ModeCount = 0;    ///< mode of this match scene; picks the menu's per-mode record
    int ShootCount = 0;   ///< goals so far
    eng::Ref<eng::ui::Text> ShootCountText;
    int TotalShoot = 0;   ///< goals needed; set by the level table
    eng::Ref<eng::ui::Text> TotalShootText;
    bool Goal = false;    ///< set by goal detection, consumed by SuccessCheck
    eng::Ref<DemoShoot> _DemoShoot;
    eng::Ref<GKDebug> _GKDebug;
    eng::Ref<AutoResetAfterShootFinish> _AutoResetAfterShootFinish;
    eng::Ref<eng::SceneObject> SuccessPannel, FailPannel, PausePannel, Loadingpannel;
    std::vector<eng::Ref<eng::SceneObject>> _SuccessImage; ///< goal announcements
    std::vector<eng::Ref<eng::SceneObject>> _FailImage;    ///< miss announcements
    eng::Ref<eng::AudioSource> _AudioSource;
    std::vector<std::shared_ptr<eng::AudioClip>> SucessAudioClip; ///< the first plays on every goal
    std::vector<std::shared_ptr<eng::AudioClip>> FailAudioClip;   ///< the first plays on every miss
    int Selected_Image = 0; ///< the announcement shown last (goal or miss)
    eng::Ref<RewardPanel> _RewardPanel; ///< the success panel's stars and count-up (may be absent)
    int Misses = 0;         ///< missed kicks in this level before it was won
    int StarsEarned = 0;    ///< stars of this win (0 until the reward)

    // ---- lifecycle ----
    void OnCreate() override;
    void OnStart() override;

    // ---- called by the kick machinery ----
    void SetGoal(bool goal) { Goal = goal; }
    void SuccessCheck();
    void GoalAudio();
    void MissGoalAudio();

    // ---- match screen controls ----
    void PauseGame();
    void ResumeGame();
    void FailGame();
    void NextGame();
    void Home();
    void Restart();

    // ---- steps run by delayed calls and at start ----
    void GameManager();
    eng::Routine Gklevel(float gklevel);
    void SuccessGameWait();
    void delayshowinterstitial();
    void Rewardworking();
    void DisableImage();
    void DisableMissGoalImage();
    void disableLoading();

    /// Names of this mode's level and unlock keys (empty without a menu record).
    const std::string& levelKey() const { return levelKey_; }
    const std::string& unlockKey() const { return unlockKey_; }

private:
    DemoShoot* Turns() const;
    bool RandomNewPos() const;
    void Announce(std::vector<eng::Ref<eng::SceneObject>>& images,
                  const std::vector<std::shared_ptr<eng::AudioClip>>& clips, const char* hideStep, bool goal);
    void ShowCounters();

    std::string levelKey_, unlockKey_;
    bool winning_ = false; // the success sequence of this level has been scheduled
};
