#pragma once
// The goalkeeper: stands on the bisector of the posts as seen from the ball,
// reads the ball-target marker each physics step during a kick, dives when the
// ball is one dive window from the goal plane, blends its dive by direction,
// distance and height, and pulls its hands towards the marker by IK.
#include "engine/animation/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "match/GoalDetermine.h"
#include "match/ArmSystem.h"
#include "match/Country.h"
#include <memory>
#include <string>

namespace eng { class SceneObject; class Transform; }
namespace eng::anim { class Animator; }

class GoalKeeperClone;

class GoalKeeper : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeper> share;
    /// The ball touched the keeper during a kick.
    static inline thread_local eng::Event<> EventBallHitGK;

    // ---- scene values ----
    float _weight = 1;                 ///< overall multiplier of the hand IK weight
    eng::anim::Curve freeHitWeight;    ///< hand IK weight over the dive's normalised time
    eng::anim::Curve distanceWeight;   ///< hand IK factor over |marker.z - ball.z| (m)
    float _minDistance = 0.4f;         ///< m sideways under which the target is straight ahead
    float _maxDistance = 2.4f;         ///< m sideways at which `_distance` reaches 1
    float _minHeight = 0.3f;           ///< m, `_height` 0
    float _maxHeight = 1.8f;           ///< m, `_height` 1
    float _predictFactor = 2;          ///< scales the dive's start offset when late
    float _delayFactor = 1;            ///< fraction of the dive length used as the dive window
    float _goalKeeperZ = -0.5f;        ///< m, the plane `placeGK` stands the keeper on
    bool isEvaluateTarget = true;      ///< false: stop re-reading the marker
    std::shared_ptr<eng::Material> _matGK;   ///< the kit material
    ArmSystem armLeft, armRight;       ///< read by the replay recorder
    // How the shown pose eases into a dive, as shares of the animator's own pose blend: a
    // dive that starts on time begins from the stance and needs little easing; one that
    // starts part-way in needs more the later it is (up to the whole blend).  The look
    // only: the dive's state, time and every reading of it are as without it.
    float _diveBlendShare = 1;         ///< share for a dive that starts at its beginning
    float _diveBlendLateShare = 0;     ///< more share per unit of normalised start time

    // ---- run-time state ----
    eng::Ref<eng::SceneObject> _cachedTrans;   ///< own object
    eng::Ref<eng::anim::Animator> _animator;
    eng::Ref<eng::anim::Animator> _animatorSave; ///< the clone's animator
    eng::Ref<eng::SceneObject> _ball;          ///< the object carrying the kick and the ball's body
    eng::Ref<eng::SceneObject> _ballTarget;    ///< the ball-target marker
    float _direction = 0.5f;  ///< 0 far to the keeper's right (-x), 0.5 ahead, 1 far left (+x)
    float _distance = 0;      ///< 0..1 sideways distance of the target
    float _height = 0;        ///< 0..1 height of the target
    float hitWeight = 0;
    bool updateParams = true;
    bool _updateDirection = false;
    bool _isShootEnd = true;
    bool _isJumped = true;
    bool isShot = false;
    int _isTouchedTheBall = 1;
    bool updateFrame = false;
    float _jumpDuration = 1;
    float _speedBall = 0;
    float _timeLeftForBallToReachEndPoint = 0;
    float _startTime = 0;

    // ---- operations ----
    /// Idle, reach flag 1, no dive until the next kick, then placed for the ball.
    void reset();
    /// Puts the keeper where the bisector of the posts, seen from the ball, crosses z = _goalKeeperZ.
    void placeGK();
    void onAnimEnd_Idle() { reset(); }
    /// Main texture of `_matGK` = "Uniform/UniformFootball_" + the country's name.
    void setUniform(Country country);
    void UpdateIK() { hitWeight = GetHitWeight(freeHitWeight); }
    /// The hand IK weight now from `curve` (see the IK pass).
    float GetHitWeight(const eng::anim::Curve& curve) const;

    // ---- steps ----
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnContactEnter(const eng::Contact& c) override;

    // listeners
    void OnShoot();
    void OnFinishShoot(bool isGoal, Area area);
    void OnAnimatorIK(int layer);

    // The keeper's pieces of the physics step, public for tests.
    void evaluateTarget();
    void updateParamToAnimator();
    void checkJump();
    void doJump();

    /// The ball's position and velocity (from its rigid body when it has one).
    eng::Vec3 BallPosition() const;
    eng::Vec3 BallVelocity() const;
    eng::Vec3 TargetPosition() const;

private:
    /// Takes the ball, the marker and the clone's animator from their shared instances
    /// where the scene did not set them.
    void FindSceneReferences();
    float poseBlend_ = -1;  ///< the animator's own pose blend, kept at the first dive (< 0: not yet)
};
