#pragma once
// The match's sound effects and background music, played by a fixed set of
// ids.  Each id has one audio source, created the first time the id plays as a
// child object named after the id and reused afterwards.  Two switches (effects,
// music) mute their group's sources without stopping them; at most one
// background track loops at a time.  When the app goes to the background both
// groups are muted, and restored when it returns.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include <map>
#include <memory>
#include <string>

namespace eng {
class AudioClip;
class AudioSource;
class SceneObject;
} // namespace eng

/// The sound ids.  Any value outside 0..13 is treated as None.
enum class SOUND_NAME : int {
    Shoot = 0,
    GoalKeeper_Catch = 1,
    Whistle = 2,
    Crowd_Goal = 3,
    Crowd_Out = 4,
    Button = 5,
    Ball_Hit_Bar = 6,
    Ball_Hit_Net = 7,
    Ball_Hit_Player_Wall = 8,
    Ball_Hit_Goal = 9,
    Ball_Hit_Goal_Extra = 10,
    BG_Crowd = 11,
    BG_Menu = 12,
    BG_Menu1 = 13,
    None = 14,
};

/// Resource path of an id's clip ("Sound/shoot"); empty for None and unknown values.
const char* SoundClipPath(SOUND_NAME type);
/// The id's member name ("Shoot"), used to name its source object; "None" for unknown values.
const char* SoundMemberName(SOUND_NAME type);

class SoundManager : public eng::Component {
public:
    static inline thread_local eng::Shared<SoundManager> share;
    /// Raised at every recheck with (music on, effects on).  Starts with one listener that
    /// does nothing, so it is never empty.
    static inline thread_local eng::Event<bool, bool> EventRecheckAllSound = [] {
        eng::Event<bool, bool> e;
        e.Add(nullptr, [](bool, bool) {});
        return e;
    }();

    std::map<SOUND_NAME, eng::Ref<eng::SceneObject>> soundBG;  ///< music sources, one per id played
    std::map<SOUND_NAME, eng::Ref<eng::SceneObject>> soundSFX; ///< effect sources, one per id played
    SOUND_NAME currentThemeSound = SOUND_NAME::None;           ///< the background track selected

    bool IsSFXOn() const { return isSFXOn; }
    void SetIsSFXOn(bool on);           ///< stores, then rechecks
    bool IsBGMusicOn() const { return isBGMusicOn; }
    void SetIsBGMusicOn(bool on);       ///< stores, then rechecks

    /// Plays an effect from its start; returns its source's object.
    eng::SceneObject* playSoundSFX(SOUND_NAME type);
    /// Plays another take of an effect on the id's own source: the clip at the id's path
    /// with "_" and `take` after it ("ooh" of Crowd_Out is "Sound/crowd_out_ooh").  It
    /// is that id's sound in every other way: one at a time, the effects switch, the mute
    /// rules.  An empty take is the id's own clip.
    eng::SceneObject* playSoundSFX(SOUND_NAME type, const std::string& take);
    /// Switches the looping background track; null when `type` is already selected.
    eng::SceneObject* playSoundBackGround(SOUND_NAME type);
    /// Loads the id's clip; null when there is none.
    static std::shared_ptr<eng::AudioClip> getSound(SOUND_NAME type);

    void turnOffSoundTemporary();       ///< mutes everything, keeping the switches to restore
    void recoverSoundState();           ///< restores the kept switches
    void recheckAllSound();
    void muteAllBGMusic();
    void unMuteAllCurrentBGMusic();
    void muteAllSFXMusic();
    void unMuteAllCurrentSFX();
    void clearAll();                    ///< forgets both tables (the source objects stay)
    /// Plays Button on the shared manager (menu controls); nothing when there is none.
    static void onClick_Button();

    void OnCreate() override;
    void OnStart() override;
    void OnAppPause(bool paused) override;

    // Switch values as the scene sets them (the properties above apply them).
    bool isSFXOn = true;
    bool isBGMusicOn = true;
    bool _backUpStateSFX = true;
    bool _backUpStateBG = true;

private:
    eng::AudioSource* NewSource(SOUND_NAME type, std::map<SOUND_NAME, eng::Ref<eng::SceneObject>>& table);
    static void SetMuteAll(std::map<SOUND_NAME, eng::Ref<eng::SceneObject>>& table, bool mute);
    bool temporarilyOff_ = false; // between turnOffSoundTemporary and recoverSoundState
    std::map<SOUND_NAME, std::string> take_; // the take each effect source holds ("" = its own clip)
};
