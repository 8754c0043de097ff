#pragma once
// The keeper mode's tally: the kicks the player kept out with a touch (saves)
// and the goals let in, and a word over the goal for a moment after each kick
// ("Saved!", "Wide!" or "Goal!").  Counts from goal detection's decision and
// the keeper's touch of the ball in that kick.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/GoalDetermine.h"

namespace eng { class SceneObject; }
namespace eng::ui { class Text; }

class KeeperTally : public eng::Component {
public:
    eng::Ref<eng::ui::Text> textSaves, textGoals; ///< the counts
    eng::Ref<eng::ui::Text> word;                 ///< the word after a kick (its object is shown for `wordTime`)
    float wordTime = 1.6f;                        ///< s, real time

    int saves() const { return saves_; }
    int goals() const { return goals_; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void Decided(bool isGoal, Area area);
    void Touched() { touched_ = true; }
    void Kicked() { touched_ = false; }
    void Show();
    int saves_ = 0, goals_ = 0;
    bool touched_ = false;
};
