#pragma once
// The keeper's sideways movement: during the "save" dive it slides so that its
// hand lands on the ball-target marker, keeps sliding for a moment after the
// dive, chooses side steps before the dive, and switches the keeper between
// computer and human control.
#include "engine/animation/Curve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "match/GoalDetermine.h"

namespace eng::anim { class Animator; }
class GoalKeeper;

class GoalKeeperHorizontalFly : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeperHorizontalFly> share;
    static inline thread_local eng::Event<float> EventChangeFlyDistance;
    static inline thread_local eng::Event<bool> EventChangeIsAIControl;

    eng::Ref<GoalKeeper> _goalKeeper;
    eng::Ref<eng::anim::Animator> _animator;
    float _deltaDistance = 1;        ///< m, extra slide reach; set from the level
    eng::anim::Curve _curve;         ///< slide progress 0..1 over the "save" state's normalised time
    bool _isAIControl = false;
    bool _isShoot = false;
    float deltaX = 0;
    float beginX = 0, endX = 0;
    float _postSaveMoveSpeed = 1;
    float _postSaveMoveDuration = 1; ///< s
    float _postSaveMoveDurationDeltaTime = 0;
    float _sign = 1;
    bool isSaving = false, previousIsSaving = false, justFinishSaving = false;
    float normalizedTime = 0, valX = 0;

    bool IsAIControl() const { return _isAIControl; }
    /// Computer (true: back to the last computer level) or human (level 13) control.
    void IsAIControl(bool v);
    void SetIsAIControl(bool v) { IsAIControl(v); }
    void MoveGKToLeft();
    void MoveGKToRight();
    void setFlyDistance(float distance);
    /// New turn: no kick in flight, no after-dive slide.
    void reset();
    /// Plans the slide and the side steps from the marker and the clone's reach.
    void calculateFlyingDistance();
    void moveAfterSave();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

    void OnShoot() { _isShoot = true; }
    void OnFinishShoot(bool, Area) { _isShoot = false; }

private:
    eng::Routine StartUp();
};
