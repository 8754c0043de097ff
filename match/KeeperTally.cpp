/*
 * Sorts each decided kick into goal, save or miss: a keeper touch raises a flag, the decision
 * reads and clears it, and a new kick clears it too.
 */
#include "match/KeeperTally.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "match/GoalKeeper.h"
#include "match/Shoot.h"
#include <string>

void KeeperTally::OnCreate() {
    GoalDetermine::EventFinishShoot.Add(this, &KeeperTally::Decided);
    GoalKeeper::EventBallHitGK.Add(this, &KeeperTally::Touched);
    Shoot::EventShoot.Add(this, &KeeperTally::Kicked);
}

void KeeperTally::OnStart() {
    if (eng::ui::Text* w = word.get()) w->object().SetActive(false);
    Show();
}

void KeeperTally::OnDestroy() {
    GoalDetermine::EventFinishShoot.Remove(this, &KeeperTally::Decided);
    GoalKeeper::EventBallHitGK.Remove(this, &KeeperTally::Touched);
    Shoot::EventShoot.Remove(this, &KeeperTally::Kicked);
}

void KeeperTally::Decided(bool isGoal, Area) {
    const char* said = "Wide!";
    // The goal is tested first, so a touched ball that still goes in adds to goals_ and not to
    // saves_.
    if (isGoal) {
        ++goals_;
        said = "Goal!";
    } else if (touched_) {
        ++saves_;
        said = "Saved!";
    }
    touched_ = false;
    Show();
    if (eng::ui::Text* w = word.get()) {
        w->text = said;
        w->color = isGoal ? eng::Vec4(1, 0.4f, 0.35f, 1) : eng::Vec4(0.45f, 1, 0.55f, 1);
        w->object().SetActive(true);
        // Drops the previous kick's pending hide; with wordTime at 1.6, a decision 1 s after the
        // last would otherwise lose its word after 0.6 s.
        CancelInvoke("HideWord");
        eng::Ref<eng::ui::Text> ref = word;
        InvokeRealtime("HideWord", wordTime, [ref] { if (eng::ui::Text* t = ref.get()) t->object().SetActive(false); });
    }
}

void KeeperTally::Show() {
    if (eng::ui::Text* t = textSaves.get()) t->text = std::to_string(saves_);
    if (eng::ui::Text* t = textGoals.get()) t->text = std::to_string(goals_);
}
