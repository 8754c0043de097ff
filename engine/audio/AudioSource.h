#pragma once
// A component that plays clips: `Play` starts the clip from its beginning (a
// clip still playing restarts, so one source never overlaps itself);
// `PlayOneShot` layers a clip over whatever plays.  Mute silences without
// stopping; volume and mute apply at once to everything the source plays.
// Spatial blend is kept for callers, sound is always plain stereo (blend 0).
#include "engine/core/Component.h"
#include <memory>
#include <vector>

namespace eng {

class AudioClip;
class AudioBackend;

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip; ///< what Play plays (may be null: silent)
    bool playOnAwake = false;        ///< Play each time it becomes enabled

    void Play();                     ///< from the start; silent without a clip
    void Stop();                     ///< stops Play's sound and the one-shots
    void Pause();
    void UnPause();
    /// Plays `c` once at volume x `volumeScale`, over the current sound.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.f);
    bool isPlaying() const;          ///< Play's sound is playing (not paused)
    float time() const;              ///< seconds into Play's sound

    bool mute() const { return mute_; }
    void SetMute(bool m);
    bool loop() const { return loop_; }
    void SetLoop(bool l);
    float volume() const { return volume_; }
    void SetVolume(float v);         ///< clamped to [0, 1]
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float b) { spatialBlend_ = b < 0 ? 0 : (b > 1 ? 1 : b); }

    /// How many times Play or PlayOneShot actually started a clip (tests, dumps).
    int startCount() const { return starts_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float gain() const { return mute_ ? 0.f : volume_; }
    AudioBackend* backend();
    void Reap() const;

    bool mute_ = false, loop_ = false, paused_ = false;
    float volume_ = 1.f, spatialBlend_ = 0.f;
    int starts_ = 0;
    uint32_t voice_ = 0;
    struct Shot { uint32_t voice; float scale; };
    mutable std::vector<Shot> shots_;
    std::weak_ptr<AudioBackend> backend_;
};

} // namespace eng
