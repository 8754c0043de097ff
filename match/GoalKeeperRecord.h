#pragma once
// Records the keeper during each kick (the animator's own recording, the
// keeper's position, three bones of each arm and the frame times) and plays it
// back: the animator is scrubbed by time, positions and bone rotations are
// re-applied, and the keeper's own behaviour is off meanwhile.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "match/ArmSystem.h"
#include <vector>

namespace eng { class SceneObject; }
namespace eng::anim { class Animator; }

/// A transform's local position and rotation.
struct PositionRotationData {
    eng::Vec3 pos{0};
    eng::Quat rot{1, 0, 0, 0};
    PositionRotationData() = default;
    explicit PositionRotationData(const eng::SceneObject* o);
};

/// Three bones of one arm, in order.
struct BoneData {
    PositionRotationData bone1, bone2, bone3;
    BoneData() = default;
    explicit BoneData(const ArmSystem& arm);
};

class GoalKeeperRecord : public eng::Component {
public:
    static inline thread_local eng::Shared<GoalKeeperRecord> share;

    bool shouldCapture = false;
    bool shouldReplay = false;
    eng::Ref<eng::anim::Animator> _animatorGK;
    eng::Ref<eng::SceneObject> _transGK;
    ArmSystem armLeft, armRight;
    std::vector<eng::Vec3> positionGK;
    std::vector<BoneData> boneLeftRecord, boneRightRecord;
    std::vector<float> _deltaTimeRecord;
    int _currentState = 0;   ///< animator state (short name hash) when playback started
    float _timer = 0;        ///< s of playback
    int _index = 0;          ///< playback frame

    void OnShoot();
    void OnPreparedNextTurn();
    void Replay();
    void StopReplay();
    void DoReplay();
    /// Sets the local rotations of the arm's three bones from the record (positions stay).
    void ApplyBoneRecordedData(const ArmSystem& solver, const BoneData& boneData);

    void OnCreate() override;
    void OnStart() override;
    void OnAfterFrame() override;
    void OnDestroy() override;

private:
    /// Re-initialises the animator: off at the end of this frame, on at the end of the next.
    eng::Routine Reset();
};
