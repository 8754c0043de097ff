/*
 * Drives a duel from a single counter, `_count`: its half is the duel turn and its parity tells
 * whose kick it is. NextTurn places everything through Reset and, on odd counts, schedules the
 * computer's kick. When GoalDetermine reports the end of a kick, EventShootFinish scores it,
 * advances the counter and schedules NextTurn again, until Finalize shows the result. The delayed
 * steps are tasks on this object, so a restart can cancel them together.
 */
#include "match/SimpleMatchLogic.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "match/CameraManager.h"
#include "match/GoalKeeper.h"
#include "match/GoalKeeperHorizontalFly.h"
#include "match/GoalKeeperLevel.h"
#include "match/RunAfter.h"
#include "match/ShootAI.h"
#include "match/SlowMotion.h"
#include "match/SwitchCamera.h"
#include "match/Wall.h"
#include <algorithm>
#include <fmt/format.h>
#include <string>

namespace {
// Text references may be empty in a scene; the write is then skipped.
void Write(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
    if (eng::ui::Text* p = t.get()) p->text = s;
}
} // namespace

void SimpleMatchLogic::OnCreate() {
    RegisterOperation("SimpleMatchLogic.OnClick_RestartGame", std::function<void()>([this] { OnClick_RestartGame(); }));
    RegisterOperation("SimpleMatchLogic.OnChange_ShootAILevel",
                      std::function<void(float)>([this](float v) { OnChange_ShootAILevel(v); }));
}

void SimpleMatchLogic::OnStart() {
    // at() throws on an empty list, so both level lists need at least one entry.
    _curveLevel = _curveLevels.at(0);
    _difficultyShootLevel = _difficultyShootLevels.at(0);
    GoalDetermine::EventFinishShoot.Add(this, &SimpleMatchLogic::EventShootFinish);
    if (GoalKeeperLevel* lv = GoalKeeperLevel::share) lv->setLevel(0);
    // Chooses the same first level again, but also writes its label, which shows 1.
    OnChange_ShootAILevel(0);
    OnClick_RestartGame();
}

void SimpleMatchLogic::OnDestroy() { GoalDetermine::EventFinishShoot.Remove(this, &SimpleMatchLogic::EventShootFinish); }

void SimpleMatchLogic::SetCountGoalMe(int v) {
    _countGoalMe = v;
    Write(textCountGoalMe, std::to_string(v));
}

void SimpleMatchLogic::SetCountGoalAi(int v) {
    _countGoalAI = v;
    Write(textCountGoalAI, std::to_string(v));
}

void SimpleMatchLogic::OnChange_ShootAILevel(float val) {
    const int last = int(std::min(_curveLevels.size(), _difficultyShootLevels.size())) - 1;
    // The cast drops the fraction: 0.5 gives 1.5 and so level 1, shown as 2. The clamp keeps the
    // index inside the shorter of the two lists, so shortening one lowers the top level.
    const int level = std::clamp(int(eng::Lerp(0, 3, val)), 0, std::max(last, 0));
    Write(textLevelShootAI, std::to_string(level + 1)); // on screen the levels count from 1
    _curveLevel = _curveLevels.at(size_t(level));
    _difficultyShootLevel = _difficultyShootLevels.at(size_t(level));
}

void SimpleMatchLogic::OnClick_RestartGame() {
    _count = 0;
    SetCountGoalMe(0);
    SetCountGoalAi(0);
    if (eng::SceneObject* p = panelResult.get()) p->SetActive(false);
    // Must come before NextTurn: a computer kick or turn change still waiting from the old duel
    // would otherwise fire in the new one.
    RunAfter::removeTasks(&object());
    NextTurn();
}

void SimpleMatchLogic::NextTurn() {
    // Two kicks share a turn: counts 0 and 1 give turn 0, 8 and 9 give turn 4. With maxTurn 5,
    // count 10 gives 5 and ends the duel.
    const int t = _count / 2;
    if (t >= maxTurn) {
        Finalize();
        return;
    }
    Write(textCountTurn, std::to_string(t + 1));
    Reset(t);
    const bool usersKick = _count % 2 == 0;
    // Whose kick it is, at each hand-over, and what is left of the duel.
    Write(textTurnPrompt, usersKick ? "Your kick" : "Keep goal");
    // Includes the kick about to be taken: at count 9 of a five-turn duel, 10 - 9 leaves 1.
    const int left = 2 * maxTurn - _count;
    Write(textKicksLeft, left == 1 ? "1 kick left" : fmt::format("{} kicks left", left));
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->IsAIControl(usersKick);
    if (SwitchCamera* sw = SwitchCamera::share) sw->SetIsFront(usersKick);
    if (!usersKick) {
        // The task holds a checked handle: it never reaches a destroyed component.
        eng::Ref<SimpleMatchLogic> self(this);
        RunAfter::runAfter(&object(), [self] { if (self) self->DoShootAI(); }, shootAIAfter);
    }
}

// The kick is reset first because the wall is placed from the ball's new position.
void SimpleMatchLogic::Reset(int t) {
    Shoot* s = Shoot::share;
    if (s) {
        if (_count % 2 == 1) s->reset(s->_ballPostitionX, s->_ballPostitionZ); // the user's spot again
        else s->reset();
    }
    if (Wall* wall = Wall::share) {
        // `t` counts from 0, so the wall stands in the second and fourth duel turns, for both
        // kicks of the pair.
        wall->_isWall = t % 2 == 1;
        wall->SetActiveWall(wall->_isWall);
        if (wall->_isWall && s && s->_ball) wall->setWall(s->_ball->position());
    }
    if (GoalKeeperHorizontalFly* fly = GoalKeeperHorizontalFly::share) fly->reset();
    if (GoalKeeper* gk = GoalKeeper::share) gk->reset();
    if (GoalDetermine* gd = GoalDetermine::share) gd->reset();
    if (CameraManager* cm = CameraManager::share) cm->reset();
    if (SlowMotion* sm = SlowMotion::share) {
        sm->_slowMotionActive = false;
        sm->SetEnabled(true);
    }
    // A kick may end while time is slowed; the next one has to start at normal speed.
    eng::Time::SetTimeScale(1);
}

void SimpleMatchLogic::DoShootAI() {
    if (ShootAI* ai = ShootAI::shareAI) ai->shoot(Direction::Both, _curveLevel, _difficultyShootLevel);
}

// Expects one event per kick, as each call advances the counter. The score has to be credited
// before that, while the parity still names the shooter of the finished kick.
void SimpleMatchLogic::EventShootFinish(bool isGoal, Area) {
    if (isGoal) {
        if (_count % 2 == 0) SetCountGoalMe(CountGoalMe() + 1);
        else SetCountGoalAi(CountGoalAi() + 1);
    }
    ++_count;
    eng::Ref<SimpleMatchLogic> self(this);
    RunAfter::runAfter(&object(), [self] { if (self) self->NextTurn(); }, nextTurnAfter);
}

// Starts from a win and overwrites it on a lower or equal score. No further turn is scheduled, so
// the duel rests here until OnClick_RestartGame.
void SimpleMatchLogic::Finalize() {
    std::string result = "You Won";
    if (CountGoalMe() < CountGoalAi()) result = "You Lose";
    if (CountGoalMe() == CountGoalAi()) result = "Duel";
    Write(textResult, result);
    Write(textTurnPrompt, "");
    Write(textKicksLeft, "No kicks left");
    if (eng::SceneObject* p = panelResult.get()) p->SetActive(true);
    if (eng::ui::Text* t = textResult.get()) t->SetEnabled(true);
}
