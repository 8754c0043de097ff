#pragma once
// The crowd heard under the match: the looping crowd track, played as the
// scene's background music (so the music switch governs it), whose level
// follows the play.  It stirs when the ball is kicked, roars with a goal, sinks
// with a miss and settles back for the next turn.  Levels move at a bounded
// rate in real time, so slow motion and pauses never make it jump.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/GoalDetermine.h"

namespace eng { class SceneObject; }

class CrowdBed : public eng::Component {
public:
    // ---- tuning (volume of the crowd track, 0..1; times in real seconds) ----
    float calmLevel = 0.35f;   ///< between kicks
    float shotLevel = 0.75f;   ///< while the ball flies
    float goalLevel = 1.0f;    ///< the roar after a goal
    float missLevel = 0.3f;    ///< the hush after a miss
    float holdGoal = 2.5f;     ///< how long the roar holds before settling
    float holdMiss = 1.5f;     ///< how long the hush holds
    float riseRate = 2.0f;     ///< level per second when rising
    float fallRate = 0.35f;    ///< level per second when falling

    void OnStart() override;   // starts the track, joins the kick events
    void OnFrame() override;   // moves the level towards its target
    void OnDestroy() override; // leaves the events: they are static and outlive the scene

    void OnShoot();
    void OnFinishShoot(bool isGoal, Area area);
    void OnNewTurn();

    float level() const { return level_; }   ///< current volume of the track
    float target() const { return target_; } ///< where the level is heading

private:
    void SetTarget(float to, float holdFor);
    eng::Ref<eng::SceneObject> track_;
    float level_ = 0, target_ = 0, hold_ = 0;
    bool subscribed_ = false;
};
