/*
 * Turns a sound id into a playing audio source and keeps the sources in step with two switches. A
 * play call finds the id in the effects or music table, has NewSource fill the entry if it is
 * missing or its object is gone, starts the source and then calls recheckAllSound. That recheck
 * writes the switches as mute flags onto the sources in both tables, so a switch change, an app
 * pause and a newly made source all take effect by the same path.
 */
#include "match/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

struct SoundInfo { const char* member; const char* path; };
// Indexed by the number of the SOUND_NAME, so the rows must keep the order of the enum: a row put
// in the middle would shift the clip and name of each id after it.
constexpr SoundInfo kSounds[] = {
    {"Shoot", "Sound/shoot"},
    {"GoalKeeper_Catch", "Sound/goalkeeper_catch"},
    {"Whistle", "Sound/whistle"},
    {"Crowd_Goal", "Sound/crowd_goal"},
    {"Crowd_Out", "Sound/crowd_out"},
    {"Button", "Sound/button"},
    {"Ball_Hit_Bar", "Sound/ball_hit_bar"},
    {"Ball_Hit_Net", "Sound/ball_hit_net"},
    {"Ball_Hit_Player_Wall", "Sound/ball_hit_player_wall"},
    {"Ball_Hit_Goal", "Sound/ball_hit_goal_signal"},
    {"Ball_Hit_Goal_Extra", "Sound/ball_hit_goal_extra_signal"},
    {"BG_Crowd", "Sound/BG_crowd"},
    {"BG_Menu", "Sound/BG_Football_Menu"},
    {"BG_Menu1", "Sound/BG_Football_Fast"},
};

// The upper bound comes from the table: with 14 rows, None (14) fails 14 < 14 and gets no clip.
bool Known(SOUND_NAME t) { return int(t) >= 0 && int(t) < int(std::size(kSounds)); }

// Null has two causes, a destroyed object or one without a source; a caller that must tell them
// apart tests the reference itself.
eng::AudioSource* SourceOf(const eng::Ref<eng::SceneObject>& ref) {
    eng::SceneObject* o = ref.get();
    return o ? o->GetComponent<eng::AudioSource>() : nullptr;
}

} // namespace

const char* SoundClipPath(SOUND_NAME type) { return Known(type) ? kSounds[int(type)].path : ""; }
const char* SoundMemberName(SOUND_NAME type) { return Known(type) ? kSounds[int(type)].member : "None"; }

void SoundManager::OnCreate() {
    share = this;
    soundBG.clear();
    soundSFX.clear();
    currentThemeSound = SOUND_NAME::None;
    _backUpStateSFX = true;
    _backUpStateBG = true;
    // Goes through the static call, which looks up the shared manager at the click, so the
    // operation holds no pointer to this one.
    RegisterOperation("SoundManager.onClick_Button", std::function<void()>([] { onClick_Button(); }));
}

// The switches as the scene left them are what a return from the background restores.
void SoundManager::OnStart() {
    _backUpStateSFX = isSFXOn;
    _backUpStateBG = isBGMusicOn;
}

std::shared_ptr<eng::AudioClip> SoundManager::getSound(SOUND_NAME type) {
    return eng::AudioClip::Load(SoundClipPath(type));
}

// Leaves the source silent: looping, spatial blend and the first Play are up to the caller, as
// effects and music differ there.
eng::AudioSource* SoundManager::NewSource(SOUND_NAME type, std::map<SOUND_NAME, eng::Ref<eng::SceneObject>>& table) {
    eng::SceneObject* obj = world().CreateObject("AudioSource", &object());
    auto* src = obj->AddComponent<eng::AudioSource>();
    src->clip = getSound(type);
    obj->SetName(SoundMemberName(type));
    table[type] = obj;
    return src;
}

eng::SceneObject* SoundManager::playSoundSFX(SOUND_NAME type) { return playSoundSFX(type, std::string()); }

eng::SceneObject* SoundManager::playSoundSFX(SOUND_NAME type, const std::string& take) {
    eng::SceneObject* obj = nullptr;
    if (auto it = soundSFX.find(type); it != soundSFX.end()) {
        obj = it->second.get();
        if (!obj) soundSFX.erase(it); // its object was destroyed: made again below
    }
    if (!obj) {
        NewSource(type, soundSFX)->SetSpatialBlend(0);
        obj = soundSFX[type].get();
        // The new source holds the id's own clip. A take remembered from the destroyed object
        // would match the next request for it, skip the load below and play the wrong clip.
        take_[type].clear();
    }
    if (auto* src = obj->GetComponent<eng::AudioSource>()) {
        // The clip is loaded only when the take changes: "ooh" twice in a row loads once, and an
        // empty take after it loads the id's own clip again.
        if (std::string& held = take_[type]; held != take) {
            const std::string path = SoundClipPath(type);
            // An id without a path goes to getSound even with a take, so no path made of just "_"
            // and the take is tried.
            src->clip = take.empty() || path.empty() ? getSound(type) : eng::AudioClip::Load(path + "_" + take);
            held = take;
        }
        src->Play(); // restarts one still playing, whichever take it was
    }
    recheckAllSound(); // a new source takes the current mute state
    return obj;
}

eng::SceneObject* SoundManager::playSoundBackGround(SOUND_NAME type) {
    if (type == currentThemeSound) return nullptr;
    eng::SceneObject* obj = nullptr;
    if (auto it = soundBG.find(type); it != soundBG.end()) {
        obj = it->second.get();
        if (obj) {
            if (auto* src = obj->GetComponent<eng::AudioSource>()) {
                src->Play();
                src->SetVolume(1);
            }
        } else {
            soundBG.erase(it);
        }
    }
    if (!obj) {
        auto* src = NewSource(type, soundBG);
        obj = soundBG[type].get();
        src->SetLoop(true);
        src->SetSpatialBlend(0);
        src->SetVolume(1);
        src->Play();
    }
    // Must run before currentThemeSound is overwritten, as that still names the old track. The old
    // source is only stopped and stays in the table, ready to be played again.
    if (currentThemeSound != SOUND_NAME::None) {
        if (auto it = soundBG.find(currentThemeSound); it != soundBG.end()) {
            if (auto* src = SourceOf(it->second)) src->Stop();
            else if (!it->second) soundBG.erase(it);
        }
    }
    currentThemeSound = type;
    recheckAllSound();
    return obj;
}

void SoundManager::SetIsSFXOn(bool on) {
    isSFXOn = on;
    recheckAllSound();
}

void SoundManager::SetIsBGMusicOn(bool on) {
    isBGMusicOn = on;
    recheckAllSound();
}

void SoundManager::recheckAllSound() {
    // Listeners hear the new values, music first, before the sources' mute flags change.
    EventRecheckAllSound.Raise(isBGMusicOn, isSFXOn);
    if (!isBGMusicOn) muteAllBGMusic(); else unMuteAllCurrentBGMusic();
    if (!isSFXOn) muteAllSFXMusic(); else unMuteAllCurrentSFX();
}

void SoundManager::SetMuteAll(std::map<SOUND_NAME, eng::Ref<eng::SceneObject>>& table, bool mute) {
    for (auto& [type, ref] : table)
        if (auto* src = SourceOf(ref)) src->SetMute(mute);
}

void SoundManager::muteAllBGMusic() { SetMuteAll(soundBG, true); }
void SoundManager::unMuteAllCurrentBGMusic() { SetMuteAll(soundBG, false); }
void SoundManager::muteAllSFXMusic() { SetMuteAll(soundSFX, true); }
void SoundManager::unMuteAllCurrentSFX() { SetMuteAll(soundSFX, false); }

void SoundManager::clearAll() {
    soundBG.clear();
    soundSFX.clear();
    take_.clear();
}

void SoundManager::turnOffSoundTemporary() {
    // A second turn-off before the recovery must not save the already-muted switches,
    // or the recovery would leave the sound off for good.
    if (!temporarilyOff_) {
        _backUpStateSFX = isSFXOn;
        _backUpStateBG = isBGMusicOn;
        temporarilyOff_ = true;
    }
    // Each switch gets its own recheck, so with both on listeners first get (true, false), then
    // (false, false).
    isSFXOn = false;
    recheckAllSound();
    isBGMusicOn = false;
    recheckAllSound();
}

void SoundManager::recoverSoundState() {
    // Cleared so that the next turn-off saves the switches afresh.
    temporarilyOff_ = false;
    isSFXOn = _backUpStateSFX;
    recheckAllSound();
    isBGMusicOn = _backUpStateBG;
    recheckAllSound();
}

void SoundManager::onClick_Button() {
    if (SoundManager* m = share.get()) m->playSoundSFX(SOUND_NAME::Button);
}

void SoundManager::OnAppPause(bool paused) {
    eng::Log(std::string("Pause : ") + (paused ? "True" : "False"));
    if (paused) turnOffSoundTemporary();
    else recoverSoundState();
    recheckAllSound();
}
