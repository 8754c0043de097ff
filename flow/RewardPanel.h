#pragma once
// The level-complete panel's celebration, played in real time once the panel is
// up (the game's time is stopped then): the stars earned appear one by one, the
// reward counts up from 0 and the coin balance from what it was to what it is,
// with a tick on each step, and a burst of confetti.  The balance ends on the
// stored "Coins" value whatever happens to the frames on the way.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include <vector>

namespace eng { class SceneObject; }
namespace eng::ui { class Text; class Confetti; }

class RewardPanel : public eng::Component {
public:
    // ---- scene data ----
    std::vector<eng::Ref<eng::SceneObject>> stars; ///< one per star; its child "Earned" shows when earned
    eng::Ref<eng::ui::Text> rewardText;            ///< "+N"
    eng::Ref<eng::ui::Text> balanceText;           ///< the balance
    eng::Ref<eng::ui::Text> starsLine;             ///< what the stars were for
    eng::Ref<eng::ui::Confetti> confetti;
    float starInterval = 0.3f;  ///< s between stars appearing
    float countTime = 1.2f;     ///< s the count-up takes
    float tickEvery = 0.08f;    ///< s between ticks

    /// Starts the celebration: `earned` stars (0..3), `reward` coins added to `balanceBefore`.
    void Play(int earned, int misses, int reward, int balanceBefore, int balanceAfter);
    /// Ends it at once, as it ends by itself (a test, a control pressed during it).
    void Finish();
    bool playing() const { return playing_; }
    int shownBalance() const { return shownBalance_; }

    void OnFrame() override;

private:
    void Show(float t);
    int earned_ = 0, reward_ = 0, from_ = 0, to_ = 0;
    int shownBalance_ = 0;
    float t_ = 0, nextTick_ = 0;
    bool playing_ = false;
};
