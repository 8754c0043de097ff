#pragma once
// Where the keeper's body meets the grass, as it is drawn.  Two things the rules of play
// do to the keeper's object would show as a body sliding over the grass: the slide after
// a dive goes on while he is already lying on the ground, and a cross-fade of poses (a new
// turn's, from lying to the stance) swings a leg through the grass.  So, after the
// animation and only for drawing:
//  - from the moment he comes down onto the grass after a dive, the figure stays where it
//    came down (the get-up clip then rises over the planted feet and steps back), until
//    the next kick or turn;
//  - outside the dive itself, no part of the figure is drawn below the grass: the whole
//    figure is lifted by what the lowest part would sink.
// Both are set back before the next physics step, so the colliders on the bones, the
// ball's flight, every event and every timing are as without this component; in the dive
// itself the figure is drawn exactly where its colliders are.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include <vector>

namespace eng { class SceneObject; }

class GoalKeeperGrounding : public eng::Component {
public:
    // ---- scene values ----
    float _downHips = 0.32f; ///< m: hips this low after a dive are down on the grass
    float _turf = 0.03f;     ///< m a part may press into the grass before the figure is lifted (a boot in the turf)
    eng::Ref<eng::SceneObject> _hips; ///< the keeper's hips bone (every other bone hangs on it)

    // ---- what is drawn now (for tests and tools) ----
    bool anchored() const { return anchored_; }
    eng::Vec3 shift() const { return shift_; } ///< world offset of the drawn figure from its pose

    /// The lowest point of a body part's collider (its capsule or sphere), in world height.
    static float LowestOf(eng::SceneObject& part);

    void OnStart() override;
    void OnDestroy() override;
    void OnAfterFrame() override;

    void OnShoot();
    void OnNewTurn();

private:
    eng::Routine RestoreAfterDrawing();
    float LowestDrawn() const;
    bool anchored_ = false;
    float anchorX_ = 0;
    eng::Vec3 shift_{0};
    // The parts with colliders and the feet, found once (the walk over the figure is the
    // frame's dearest part otherwise); found again should one of them go.
    mutable std::vector<eng::Ref<eng::SceneObject>> parts_, feet_;
    bool shifted_ = false;
    eng::Vec3 unshifted_{0}; ///< the hips' local position before the shift
};
