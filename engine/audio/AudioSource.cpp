/*
 * Turns play, pause, mute and volume requests into calls on voices held by the world's audio back
 * end. The main sound's id sits in `voice_`, where 0 means none, while one-shots gather in
 * `shots_` with their own scales. Play and PlayOneShot fetch a back end when none is held; the
 * other operations lock the weak pointer and make no device call once it has expired.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assert.h"
#include "engine/core/World.h"
#include <algorithm>

namespace eng {

// The raw pointer outlives the temporary lock because the world's AudioSystem holds the owning
// reference; an expired back end is looked up again.
AudioBackend* AudioSource::backend() {
    if (auto b = backend_.lock()) return b.get();
    backend_ = AudioSystem::Of(world()).backend();
    return backend_.lock().get();
}

void AudioSource::Reap() const {
    auto b = backend_.lock();
    if (!b) { shots_.clear(); return; }
    std::erase_if(shots_, [&](const Shot& s) { return !b->Playing(s.voice); });
}

void AudioSource::Play() {
    AudioBackend* b = backend();
    if (!FK_ASSERT(b, "the audio service has a back end (the device or the null mixer)")) return;
    if (voice_) { b->Stop(voice_); voice_ = 0; }
    paused_ = false;
    if (!clip || !clip->HasSound()) return; // no clip: silent, as the sound designer left it
    voice_ = b->Start(*clip, loop_, gain());
    if (voice_) {
        // Start must come first: the device back end reads the samples there to fill its own
        // buffer.
        if (b->KeepsStartedClips()) clip->ReleaseSamples();
        ++starts_;
        auto& sys = AudioSystem::Of(world());
        if (sys.onStart) sys.onStart(clip->path, world().time().unscaledTime);
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c || !c->HasSound()) return;
    AudioBackend* b = backend();
    if (!FK_ASSERT(b, "the audio service has a back end (the device or the null mixer)")) return;
    // Dropping finished voices here keeps the list from growing with every one-shot.
    Reap();
    VoiceId v = b->Start(*c, false, gain() * volumeScale);
    if (!v) return;
    if (b->KeepsStartedClips()) c->ReleaseSamples();
    shots_.push_back({v, volumeScale});
    ++starts_;
    auto& sys = AudioSystem::Of(world());
    if (sys.onStart) sys.onStart(c->path, world().time().unscaledTime);
}

void AudioSource::Stop() {
    auto b = backend_.lock();
    if (b) {
        if (voice_) b->Stop(voice_);
        for (auto& s : shots_) b->Stop(s.voice);
    }
    // Reset even when the back end is gone, so no stale id remains.
    voice_ = 0;
    shots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    auto b = backend_.lock();
    if (b && voice_ && !paused_) { b->SetPaused(voice_, true); paused_ = true; }
}

void AudioSource::UnPause() {
    auto b = backend_.lock();
    if (b && voice_ && paused_) { b->SetPaused(voice_, false); paused_ = false; }
}

bool AudioSource::isPlaying() const {
    auto b = backend_.lock();
    return b && voice_ && !paused_ && b->Playing(voice_);
}

float AudioSource::time() const {
    auto b = backend_.lock();
    return (b && voice_) ? b->Offset(voice_) : 0.f;
}

void AudioSource::SetMute(bool m) {
    mute_ = m;
    auto b = backend_.lock();
    if (!b) return;
    if (voice_) b->SetGain(voice_, gain());
    Reap();
    // The stored scale lets the level be rebuilt: volume 0.5 with scale 0.4 gives 0.2, and
    // unmuting restores that 0.2.
    for (auto& s : shots_) b->SetGain(s.voice, gain() * s.scale);
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    SetMute(mute_); // re-applies the gain
}

void AudioSource::SetLoop(bool l) {
    loop_ = l;
    auto b = backend_.lock();
    if (b && voice_) b->SetLoop(voice_, l);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// A disabled source falls silent, as a player would expect from a switched-off object.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

} // namespace eng
