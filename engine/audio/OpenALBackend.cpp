// The device back end on OpenAL Soft.  Each clip is uploaded once as a buffer;
// voices come from a pool of sources, reclaimed when they stop.  Sources are
// listener-relative at the origin: plain stereo, no 3D attenuation.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/efx.h>
#endif
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* dev, ALCcontext* ctx) : device_(dev), context_(ctx) {}
    ~OpenALBackend() override {
        for (auto& [id, src] : voices_) alSourceStop(src);
        for (auto& [id, src] : voices_) alDeleteSources(1, &src);
        if (!free_.empty()) alDeleteSources(ALsizei(free_.size()), free_.data());
        for (auto& [serial, buf] : buffers_) alDeleteBuffers(1, &buf);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    const char* name() const override { return "openal"; }
    // Buffers stay until the device closes (Buffer keeps them by the clip's serial).
    bool KeepsStartedClips() const override { return true; }

    VoiceId Start(const AudioClip& clip, bool loop, float gain) override {
        Sweep();
        ALuint buffer = Buffer(clip);
        if (!buffer) return 0;
        ALuint src = 0;
        if (!free_.empty()) { src = free_.back(); free_.pop_back(); }
        else {
            alGetError();
            alGenSources(1, &src);
            if (alGetError() != AL_NO_ERROR) return 0;
        }
        alSourcei(src, AL_BUFFER, ALint(buffer));
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(src, AL_GAIN, gain);
        alSourcePlay(src);
        VoiceId id = ++next_;
        voices_[id] = src;
        return id;
    }
    void Stop(VoiceId v) override {
        auto it = voices_.find(v);
        if (it == voices_.end()) return;
        alSourceStop(it->second);
        alSourcei(it->second, AL_BUFFER, 0);
        free_.push_back(it->second);
        voices_.erase(it);
    }
    void SetGain(VoiceId v, float gain) override {
        if (auto s = Src(v)) alSourcef(s, AL_GAIN, gain);
    }
    void SetLoop(VoiceId v, bool loop) override {
        if (auto s = Src(v)) alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void SetPaused(VoiceId v, bool paused) override {
        if (auto s = Src(v)) { if (paused) alSourcePause(s); else alSourcePlay(s); }
    }
    bool Playing(VoiceId v) const override {
        auto s = Src(v);
        if (!s) return false;
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }
    float Offset(VoiceId v) const override {
        auto s = Src(v);
        ALfloat t = 0;
        if (s) alGetSourcef(s, AL_SEC_OFFSET, &t);
        return t;
    }
    void SetDevicePaused(bool paused) override {
        for (auto& [id, src] : voices_) {
            ALint state = 0;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            if (paused && state == AL_PLAYING) { alSourcePause(src); devicePaused_.push_back(src); }
        }
        if (!paused) {
            for (ALuint s : devicePaused_) alSourcePlay(s);
            devicePaused_.clear();
        }
    }

private:
    ALuint Src(VoiceId v) const {
        auto it = voices_.find(v);
        return it == voices_.end() ? 0 : it->second;
    }
    ALuint Buffer(const AudioClip& clip) {
        if (auto it = buffers_.find(clip.serial); it != buffers_.end()) return it->second;
        if (clip.samples.empty()) return 0; // nothing to play, or let go after another device had it
        ALuint buf = 0;
        alGetError();
        alGenBuffers(1, &buf);
        alBufferData(buf, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                     ALsizei(clip.samples.size() * sizeof(int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) { alDeleteBuffers(1, &buf); return 0; }
        buffers_[clip.serial] = buf;
        return buf;
    }
    // Stopped voices give their sources back to the pool.
    void Sweep() {
        std::vector<VoiceId> done;
        for (auto& [id, src] : voices_) {
            ALint state = 0;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) done.push_back(id);
        }
        for (VoiceId id : done) Stop(id);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<VoiceId, ALuint> voices_;
    std::vector<ALuint> free_;
    std::vector<ALuint> devicePaused_;
    std::unordered_map<uint64_t, ALuint> buffers_;
    VoiceId next_ = 0;
};

} // namespace

std::unique_ptr<AudioBackend> MakeOpenALBackend(std::string* error) {
    // Probing drivers that have no device (ALSA without a card...) makes the audio
    // libraries print to stderr; the game says it once itself, so that is kept quiet.
    std::fflush(stderr);
    int saved = dup(2);
    int devnull = open("/dev/null", O_WRONLY);
    if (saved >= 0 && devnull >= 0) dup2(devnull, 2);
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (saved >= 0 && devnull >= 0) dup2(saved, 2);
    if (saved >= 0) close(saved);
    if (devnull >= 0) close(devnull);
    if (!dev) {
        if (error) *error = "alcOpenDevice failed";
        return nullptr;
    }
    // Nothing here uses effects, so voices get no auxiliary sends: OpenAL Soft makes all
    // its voices at once, each with the filter state of every send, and writes all of it
    // (about a megabyte for the two sends it gives by default).
#if !defined(__EMSCRIPTEN__)
    const ALCint attrs[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#else
    const ALCint* attrs = nullptr; // the browser's OpenAL has no effects to leave out
#endif
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        if (error) *error = "cannot create an OpenAL context";
        return nullptr;
    }
    return std::make_unique<OpenALBackend>(dev, ctx);
}

} // namespace eng
