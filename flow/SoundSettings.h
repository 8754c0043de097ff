#pragma once
// The player's sound switches: effects and music, kept across runs in two
// extra preference keys beside the saved progress (PrefKeys::SoundEffectsOff,
// PrefKeys::MusicOff; absent means on).  One in every scene that has a sound
// manager: at first activation it applies the stored switches to the manager,
// shows them on the settings toggles when the scene has them, starts the
// scene's background track, and gives every button of the scene its click.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "match/SoundManager.h"

namespace eng { class SceneObject; }

class SoundSettings : public eng::Component {
public:
    eng::Ref<eng::SceneObject> effectsToggle; ///< the settings screen's effects toggle (optional)
    eng::Ref<eng::SceneObject> musicToggle;   ///< the settings screen's music toggle (optional)
    SOUND_NAME music = SOUND_NAME::None;      ///< the scene's background track, started at first activation
    bool buttonClicks = true;                 ///< every button plays the Button sound when pressed

    void OnCreate() override; // registers SoundSettings.SetEffects and SoundSettings.SetMusic
    void OnStart() override;

    /// Stores the effects switch (1 on, 0 off) and applies it to the sound manager.
    void SetEffects(int on);
    /// Stores the music switch (1 on, 0 off) and applies it to the sound manager.
    void SetMusic(int on);

    static bool EffectsOn(); ///< the stored effects switch
    static bool MusicOn();   ///< the stored music switch
};
