/*
 * Draws the celebration as a function of elapsed time. Play stores the figures and shows time 0,
 * then each frame adds real time to t_ and passes it to Show, which works out the stars and both
 * numbers afresh. Show also clears playing_ once everything has run.
 */
#include "flow/RewardPanel.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Confetti.h"
#include "engine/ui/Graphic.h"
#include "match/SoundManager.h"
#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace {
void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
    if (eng::ui::Text* p = t.get()) p->text = s;
}
void Tick() {
    if (SoundManager* s = SoundManager::share.get()) s->playSoundSFX(SOUND_NAME::Button);
}
} // namespace

void RewardPanel::Play(int earned, int misses, int reward, int balanceBefore, int balanceAfter) {
    // Limited to the star slots the scene provides: 5 earned with three slots gives 3.
    earned_ = std::clamp(earned, 0, int(stars.size()));
    reward_ = reward;
    from_ = balanceBefore;
    to_ = balanceAfter;
    t_ = 0;
    nextTick_ = 0;
    playing_ = true;
    if (misses == 0) SetText(starsLine, "No miss: a perfect level!");
    else SetText(starsLine, misses == 1 ? "1 miss on the way" : fmt::format("{} misses on the way", misses));
    Show(0);
    if (eng::ui::Confetti* c = confetti.get()) {
        if (c->object().activeSelf()) c->Burst();
        else c->object().SetActive(true); // bursts as it is shown
    }
}

void RewardPanel::Finish() {
    if (!playing_) return;
    // A time beyond any end, so Show takes its final values and clears playing_.
    Show(1e9f);
}

void RewardPanel::Show(float t) {
    // Stars first, one by one; the count-up starts with the first star.
    for (size_t i = 0; i < stars.size(); ++i) {
        eng::SceneObject* s = stars[i].get();
        if (!s) continue;
        if (eng::Transform* e = s->transform().Find("Earned"))
            e->object().SetActive(int(i) < earned_ && t >= starInterval * float(i + 1));
    }
    // A countTime of 0 or less skips the division and goes straight to the end.
    const float k = countTime > 0 ? std::clamp(t / countTime, 0.f, 1.f) : 1.f;
    // Fast at first, then slowing: at half time k is 0.5 and eased 0.75, so a reward of 100 reads
    // +75.
    const float eased = 1 - (1 - k) * (1 - k);
    // The end value is taken directly, free of float rounding.
    shownBalance_ = k >= 1 ? to_ : from_ + int(std::floor(float(to_ - from_) * eased));
    const int shownReward = k >= 1 ? reward_ : int(std::floor(float(reward_) * eased));
    SetText(rewardText, fmt::format("+{}", shownReward));
    SetText(balanceText, std::to_string(shownBalance_));
    const float end = std::max(countTime, starInterval * float(stars.size()));
    if (t >= end) playing_ = false;
}

void RewardPanel::OnFrame() {
    if (!playing_) return;
    // Capped so that one long frame cannot skip the show.
    const float dt = std::min(eng::Time::unscaledDeltaTime(), 0.1f);
    t_ += dt;
    if (t_ < countTime && t_ >= nextTick_) {
        Tick();
        nextTick_ = t_ + tickEvery;
    }
    Show(t_);
}
