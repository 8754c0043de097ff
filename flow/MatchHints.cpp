/*
 * Polls the match state every frame and writes to the scene only on a difference, while the static
 * kick event sets kicked_, which nothing here clears, so the frame step governs the hint only
 * until the first kick.
 */
#include "flow/MatchHints.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "flow/ModeHandler.h"
#include "match/Shoot.h"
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
        // No flow gives -1, which equals the initial shownLevel_, so the text stays untouched
        // until a flow exists; a LevelCount of 2 then writes "Level 3".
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
}
