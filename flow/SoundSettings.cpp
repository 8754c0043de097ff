/*
 * Keeps three places in agreement: the stored keys, the settings toggles and the sound manager.
 * OnStart pushes the stored values out to the other two, and the setters, reached through the
 * registered operations, store a change first and then pass it on. Without a manager the choice is
 * still stored, and a later OnStart that finds one applies it.
 */
#include "flow/SoundSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Selectable.h"
#include "flow/PrefKeys.h"

namespace {
void ShowOn(const eng::Ref<eng::SceneObject>& toggle, bool on) {
    if (eng::SceneObject* o = toggle.get())
        if (auto* t = o->GetComponent<eng::ui::Toggle>()) t->Set(on, false);
}
} // namespace

bool SoundSettings::EffectsOn() { return eng::Prefs::GetInt(PrefKeys::SoundEffectsOff, 0) != 1; }
bool SoundSettings::MusicOn() { return eng::Prefs::GetInt(PrefKeys::MusicOff, 0) != 1; }

void SoundSettings::OnCreate() {
    RegisterOperation("SoundSettings.SetEffects", std::function<void(int)>([this](int on) { SetEffects(on); }));
    RegisterOperation("SoundSettings.SetMusic", std::function<void(int)>([this](int on) { SetMusic(on); }));
}

void SoundSettings::OnStart() {
    const bool effects = EffectsOn(), musicOn = MusicOn();
    ShowOn(effectsToggle, effects);
    ShowOn(musicToggle, musicOn);
    if (SoundManager* m = SoundManager::share.get()) {
        if (m->IsSFXOn() != effects) m->SetIsSFXOn(effects);
        if (m->IsBGMusicOn() != musicOn) m->SetIsBGMusicOn(musicOn);
        // Comes after both switches are applied, so the manager already has the stored music
        // choice when the track is requested.
        if (music != SOUND_NAME::None) m->playSoundBackGround(music);
    }
    // Reaches only the buttons in the world at this moment; one created later gets no click from
    // here.
    if (buttonClicks)
        for (eng::SceneObject* o : world().objects())
            if (auto* b = o->GetComponent<eng::ui::Button>()) b->onClick.Add(this, [] { SoundManager::onClick_Button(); });
}

void SoundSettings::SetEffects(int on) {
    eng::Prefs::SetInt(PrefKeys::SoundEffectsOff, on ? 0 : 1);
    ShowOn(effectsToggle, on != 0);
    if (SoundManager* m = SoundManager::share.get()) m->SetIsSFXOn(on != 0);
}

void SoundSettings::SetMusic(int on) {
    eng::Prefs::SetInt(PrefKeys::MusicOff, on ? 0 : 1);
    ShowOn(musicToggle, on != 0);
    if (SoundManager* m = SoundManager::share.get()) m->SetIsBGMusicOn(on != 0);
}
