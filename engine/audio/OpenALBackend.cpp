// The device back end on OpenAL Soft.  Each clip is uploaded once as a buffer
// (ADPCM decoded on the way); voices come from a pool of sources, reclaimed when
// they stop.  Sources are listener-relative: plain stereo, no 3D attenuation; a
// plain clip plays from the centre, a layered clip's mono layers each from its own
// place on a half circle in front of the listener.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <AL/alext.h>
#include <AL/efx.h>
#endif
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

namespace {

// A voice's layers start (and pause) together, on the same mixing step. The browser's
// OpenAL gives alSourcePlayv and alSourcePausev a source's name where they want the source
// itself (the page then stops with "src.audioQueue is undefined"), so there each layer is
// started on its own, within the same frame.
void PlayAll(const std::vector<ALuint>& sources) {
#ifdef __EMSCRIPTEN__
    for (ALuint s : sources) alSourcePlay(s);
#else
    alSourcePlayv(ALsizei(sources.size()), sources.data());
#endif
}
void PauseAll(const std::vector<ALuint>& sources) {
#ifdef __EMSCRIPTEN__
    for (ALuint s : sources) alSourcePause(s);
#else
    alSourcePausev(ALsizei(sources.size()), sources.data());
#endif
}

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* dev, ALCcontext* ctx) : device_(dev), context_(ctx), rng_(std::random_device{}()) {
#if defined(AL_SOFT_source_resampler) && !defined(__EMSCRIPTEN__)
        // Clips below the device's rate (the crowd's stems, the reactions) are taken up
        // through a sinc resampler where OpenAL Soft has one: the linear one it starts
        // with leaves mirror images of a whistle at 8 and 13 kHz.
        if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
            auto name = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
            defaultResampler_ = alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
            const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
            for (ALint i = 0; name && i < count; ++i)
                if (const ALchar* n = name(AL_RESAMPLER_NAME_SOFT, i); n && std::strstr(n, "inc")) sincResampler_ = i;
        }
#endif
    }
    ~OpenALBackend() override {
        for (auto& [id, v] : voices_)
            for (ALuint src : v.sources) alSourceStop(src);
        for (auto& [id, v] : voices_)
            if (!v.sources.empty()) alDeleteSources(ALsizei(v.sources.size()), v.sources.data());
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
        Voice v;
        if (clip.layers.empty()) {
            if (!AddSource(v, clip, loop, gain, 1.f, 0.f, 0)) return 0;
        } else {
            // Every layer from its own random point: one draw per stem, so a stem heard
            // twice keeps the distance its phases set between the two.
            std::unordered_map<uint64_t, double> start;
            for (const AudioClip::Layer& l : clip.layers) {
                double& u = start.try_emplace(l.clip->serial, -1.0).first->second;
                if (u < 0) u = std::uniform_real_distribution<double>(0, 1)(rng_);
                double at = u + l.phase;
                at -= std::floor(at);
                AddSource(v, *l.clip, loop, gain, l.gain, l.pan, ALint(at * double(l.clip->frames())));
            }
            if (v.sources.empty()) return 0;
        }
        PlayAll(v.sources);
        VoiceId id = ++next_;
        voices_[id] = std::move(v);
        return id;
    }
    void Stop(VoiceId id) override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return;
        for (ALuint src : it->second.sources) {
            alSourceStop(src);
            alSourcei(src, AL_BUFFER, 0);
            free_.push_back(src);
        }
        voices_.erase(it);
    }
    void SetGain(VoiceId id, float gain) override {
        if (Voice* v = Find(id))
            for (size_t k = 0; k < v->sources.size(); ++k) alSourcef(v->sources[k], AL_GAIN, gain * v->scale[k]);
    }
    void SetLoop(VoiceId id, bool loop) override {
        if (Voice* v = Find(id))
            for (ALuint src : v->sources) alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void SetPaused(VoiceId id, bool paused) override {
        Voice* v = Find(id);
        if (!v) return;
        if (paused) PauseAll(v->sources);
        else PlayAll(v->sources);
    }
    bool Playing(VoiceId id) const override {
        auto it = voices_.find(id);
        if (it == voices_.end()) return false;
        for (ALuint src : it->second.sources) {
            ALint state = 0;
            alGetSourcei(src, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING || state == AL_PAUSED) return true;
        }
        return false;
    }
    float Offset(VoiceId id) const override {
        auto it = voices_.find(id);
        ALfloat t = 0;
        if (it != voices_.end() && !it->second.sources.empty()) alGetSourcef(it->second.sources.front(), AL_SEC_OFFSET, &t);
        return t;
    }
    void SetDevicePaused(bool paused) override {
        for (auto& [id, v] : voices_)
            for (ALuint src : v.sources) {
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
    // One voice: a source for a plain clip, one a layer for a layered clip, each with
    // the share of the voice's gain it takes.
    struct Voice {
        std::vector<ALuint> sources;
        std::vector<float> scale;
    };
    Voice* Find(VoiceId id) {
        auto it = voices_.find(id);
        return it == voices_.end() ? nullptr : &it->second;
    }
    // Readies a source for `clip` at `pan`, `offset` frames in; false when there is none.
    bool AddSource(Voice& v, const AudioClip& clip, bool loop, float gain, float scale, float pan, ALint offset) {
        ALuint buffer = Buffer(clip);
        if (!buffer) return false;
        ALuint src = 0;
        if (!free_.empty()) { src = free_.back(); free_.pop_back(); }
        else {
            alGetError();
            alGenSources(1, &src);
            if (alGetError() != AL_NO_ERROR) {
                if (!sourcesRefusedLogged_)
                    Logf("Audio: the device gives no more sources ({} voices playing); sounds past that are dropped",
                         voices_.size());
                sourcesRefusedLogged_ = true;
                return false;
            }
        }
        // Listener-relative on a half circle in front: -1 is hard left, 1 hard right.
        const float a = pan * 1.5707963f;
        alSourcei(src, AL_BUFFER, ALint(buffer));
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(src, AL_POSITION, std::sin(a), 0, -std::cos(a));
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(src, AL_GAIN, gain * scale);
        alSourcei(src, AL_SAMPLE_OFFSET, offset);
#if defined(AL_SOFT_source_resampler) && !defined(__EMSCRIPTEN__)
        if (sincResampler_ >= 0)
            alSourcei(src, AL_SOURCE_RESAMPLER_SOFT, clip.sampleRate < 44100 ? sincResampler_ : defaultResampler_);
#endif
        v.sources.push_back(src);
        v.scale.push_back(scale);
        return true;
    }
    ALuint Buffer(const AudioClip& clip) {
        if (auto it = buffers_.find(clip.serial); it != buffers_.end()) return it->second;
        const std::vector<int16_t> pcm = clip.Pcm(); // ADPCM decoded here, and only here
        if (pcm.empty()) return 0; // nothing to play, or let go after another device had it
        ALuint buf = 0;
        alGetError();
        alGenBuffers(1, &buf);
        alBufferData(buf, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buf);
            if (refusedClips_.insert(clip.serial).second)
                Logf("Audio: the device refused the samples of \"{}\"; it plays silent", clip.path);
            return 0;
        }
        buffers_[clip.serial] = buf;
        return buf;
    }
    // Stopped voices give their sources back to the pool.
    void Sweep() {
        std::vector<VoiceId> done;
        for (auto& [id, v] : voices_)
            if (!Playing(id)) done.push_back(id);
        for (VoiceId id : done) Stop(id);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<ALuint> free_;
    std::unordered_set<uint64_t> refusedClips_; // by serial: one line each
    bool sourcesRefusedLogged_ = false;
    std::vector<ALuint> devicePaused_;
    std::unordered_map<uint64_t, ALuint> buffers_;
    VoiceId next_ = 0;
    std::mt19937 rng_; // where layers start (a crowd never starts at the same point twice)
#if defined(AL_SOFT_source_resampler) && !defined(__EMSCRIPTEN__)
    ALint sincResampler_ = -1, defaultResampler_ = 0;
#endif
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
