#pragma once
// Where sound goes: a device (OpenAL Soft) or nowhere (the null mixer, used
// headless and when no device can be opened).  A voice is one playing clip; the
// back end reports when it ends.  Only the audio module talks to back ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace eng {

class AudioClip;

using VoiceId = uint32_t; ///< 0 = none

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// Starts `clip` from its beginning; returns 0 when it cannot play.
    virtual VoiceId Start(const AudioClip& clip, bool loop, float gain) = 0;
    virtual void Stop(VoiceId v) = 0;
    virtual void SetGain(VoiceId v, float gain) = 0;
    virtual void SetLoop(VoiceId v, bool loop) = 0;
    virtual void SetPaused(VoiceId v, bool paused) = 0;
    /// True while the voice still sounds (or is paused part-way).
    virtual bool Playing(VoiceId v) const = 0;
    /// Seconds into the clip.
    virtual float Offset(VoiceId v) const = 0;
    /// Pauses or resumes all output (the application in the background).
    virtual void SetDevicePaused(bool) {}
    /// True when a clip this back end has started once is kept in a buffer of its own for
    /// as long as the back end lives: the clip's samples are not needed again after that.
    virtual bool KeepsStartedClips() const { return false; }
};

/// A mixer that plays into nothing but keeps the voices' clocks, so playing,
/// ending and looping behave as with a device.
/// `clock` gives real seconds (the world's unscaled time).
std::unique_ptr<AudioBackend> MakeNullAudioBackend(std::function<double()> clock);
/// OpenAL Soft on the default device; null with `error` set when none can be opened.
std::unique_ptr<AudioBackend> MakeOpenALBackend(std::string* error);

} // namespace eng
