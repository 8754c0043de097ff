#include "flow/MatchHints.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widget.h"
#include "flow/ModeHandler.h"
#include "match/Shoot.h"
#include <algorithm>
#include <fmt/format.h>

void MatchHints::OnStart() {
    if (!subscribed_) {
        subscribed_ = true;
        Shoot::EventShoot.Add(this, &MatchHints::OnShoot);
    }
    OnFrame();
}

void MatchHints::OnDestroy() {
    if (!subscribed_) return;
    subscribed_ = false;
    Shoot::EventShoot.Remove(this, &MatchHints::OnShoot);
}

void MatchHints::OnShoot() {
    kicked_ = true;
    if (eng::SceneObject* h = swipeHint.get()) h->SetActive(false);
}

bool MatchHints::hintShown() const {
    eng::SceneObject* h = swipeHint.get();
    return h && h->activeInHierarchy();
}

void MatchHints::OnFrame() {
    if (eng::ui::Text* t = levelText.get()) {
        const ModeHandler* flow = ModeHandler::instance.get();
        const int level = flow ? flow->LevelCount : -1;
        if (level != shownLevel_) {
            shownLevel_ = level;
            t->text = level >= 0 ? fmt::format("Level {}", level + 1) : "";
        }
    }
    if (kicked_) return;
    if (eng::SceneObject* h = swipeHint.get()) {
        const bool show = !(coveredNow && coveredNow());
        if (h->activeSelf() != show) h->SetActive(show);
    }
    if (!hintShown()) return;
    // The ball rises from the bottom towards the goal and starts again, in real time so a
    // paused or slowed game still shows the gesture.
    clock_ += std::min(eng::Time::unscaledDeltaTime(), 0.2f);
    const float phase = std::fmod(clock_, hintCycle) / hintCycle;
    if (eng::SceneObject* b = swipeHintBall.get())
        if (auto* w = b->GetComponent<eng::ui::Widget>()) {
            const float y = hintRise * (phase * phase * (3 - 2 * phase));
            w->SetBox({0.5f, 0}, {0, 300 + y}, {110, 110});
        }
}
