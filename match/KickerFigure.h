#pragma once
// The footballer at the ball.  He stands at it as a free-kick taker does, his
// kicking (right) foot a short stride behind it and to its left, facing the goal;
// when the finger goes down for a kick he starts his strike (a step, the plant, the
// swing), and his boot meets the ball on the frame the ball is launched.
//
// The ball leaves when the swipe says so, not when the clip would: the strike is fitted
// to the swipe.  From touch-down the clip runs at least at its own pace and faster while
// the finger is further along the swipe than the clip (the launch comes when the finger
// is a set distance above where it went down); it waits just short of contact if the
// ball has not left by then, and jumps to contact on the launch frame when the launch
// comes sooner.  After the launch it runs on through the follow-through and holds its
// last pose.  A finger lifted before the launch sends him back to his stance.  Where a
// mode kicks for the computer on a schedule (the keeper mode, the demonstration, the
// duel), he runs up to meet that kick at the clip's own pace; another kick with no
// touch-down strikes at once.
//
// Only a look: he has no collider and changes nothing in play.  Between kicks his
// animator rests (the pose is set once), so a still figure costs nothing to draw again.
// At each new turn he takes his place at the ball again, wherever it now lies.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include <cstdint>
#include <string>

namespace eng { class SceneObject; }
namespace eng::anim { class Animator; }

class KickerFigure : public eng::Component {
public:
    enum class Phase { Stance, RunUp, Strike, Done };

    eng::Ref<eng::SceneObject> _ball; ///< the ball he kicks
    /// s into the "strike" clip where the boot meets the ball.
    float contactTime = 0.3f;
    /// s before contact where the strike waits for a launch that has not come yet.
    float holdBefore = 0.05f;
    /// The bone of the kicking foot, and the point of it that meets the ball (in its space).
    std::string footBone = "foot_r";
    eng::Vec3 strikePoint{0, -0.015f, -0.06f};
    /// m from the ball's centre back (away from the goal) to where that point meets it.
    float touchBehind = 0.1f;
    /// Degrees he stands turned to the right of the line from the ball to the goal: he
    /// comes at the ball from behind and to its left.
    float approachYaw = 15;
    /// s past the expected contact a run-up for the computer's kick waits before giving up.
    float giveUpAfter = 0.6f;
    /// s a strike given up (the finger lifted before the launch) takes to go back from contact.
    float giveUpBlend = 0.25f;

    void OnStart() override;   // takes his place in his stance, joins the kick events
    void OnFrame() override;   // follows the swipe, then the strike; rests when it is over
    void OnDestroy() override; // leaves them: they are static and outlive the scene

    void OnShoot();
    void OnNewTurn();
    /// Puts him at the ball, facing the goal, in his stance.
    void Place();

    Phase phase() const { return phase_; }
    /// s into the strike clip now (0 in the stance).
    float strikeTime() const { return time_; }
    /// Whether this kick's strike started at a touch-down (not at the launch itself).
    bool ranUp() const { return ranUp_; }
    /// The frame (eng::Time::frameCount) the run-up began on, and the one the ball left on.
    uint64_t runUpFrame() const { return runUpFrame_; }
    uint64_t launchFrame() const { return launchFrame_; }

private:
    eng::anim::Animator* animator();
    void Stance();
    void StartRunUp(bool computer);
    void Pose(float t);
    /// Where the strike point is at contact, in his own space (from the clip, once).
    bool ContactPoint();
    bool subscribed_ = false;
    Phase phase_ = Phase::Stance;
    float time_ = 0, length_ = 0;
    bool ranUp_ = false, computer_ = false;
    float computerIn_ = -1, waited_ = 0; // s to the computer's run-up (negative: none); s run up
    uint64_t runUpFrame_ = 0, launchFrame_ = 0;
    bool haveContact_ = false;
    eng::Vec3 contactLocal_{0};
};
