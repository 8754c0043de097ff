// The null mixer: no output, but every voice keeps a clock so that a clip ends
// (or loops) after its length in real time, exactly as on a device.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(std::function<double()> clock) : clock_(std::move(clock)) {}
    const char* name() const override { return "null"; }

    VoiceId Start(const AudioClip& clip, bool loop, float) override {
        // Finished voices are dropped only here, so they stay in the map until the next start.
        Sweep();
        // Counts up from 1 and is not reused, so an id kept after its voice ended finds nothing
        // instead of a newer voice.
        VoiceId id = ++next_;
        voices_[id] = Voice{now(), 0, double(clip.length()), loop, false};
        return id;
    }
    void Stop(VoiceId v) override { voices_.erase(v); }
    void SetGain(VoiceId, float) override {}
    void SetLoop(VoiceId v, bool loop) override {
        if (auto* x = Find(v)) x->loop = loop;
    }
    void SetPaused(VoiceId v, bool paused) override {
        auto* x = Find(v);
        if (!x || x->paused == paused) return;
        // Pausing stores the elapsed time, and resuming moves start forward by the length of the
        // pause. Started at 10 and paused at 13, offset is 3; resumed at 20, start becomes 17, so
        // at 21 the voice is 4 seconds in.
        if (paused) { x->offset = Elapsed(*x); x->paused = true; }
        else { x->start = now() - x->offset; x->paused = false; }
    }
    bool Playing(VoiceId v) const override {
        auto it = voices_.find(v);
        if (it == voices_.end()) return false;
        const Voice& x = it->second;
        // Paused and looping voices count as playing whatever the clock says, which also keeps
        // Sweep from erasing them.
        return x.paused || x.loop || Elapsed(x) < x.length;
    }
    float Offset(VoiceId v) const override {
        auto it = voices_.find(v);
        if (it == voices_.end()) return 0;
        const Voice& x = it->second;
        double t = x.paused ? x.offset : Elapsed(x);
        // Elapsed time keeps growing across loops, so it is wrapped here: 5 seconds into a 2
        // second clip gives 1. The length test avoids fmod by zero, which would give NaN.
        if (x.loop && x.length > 0) t = std::fmod(t, x.length);
        return float(t < x.length ? t : x.length);
    }

private:
    // While a voice runs, start is the clock reading at which its offset was zero; offset itself
    // counts only while paused.
    struct Voice { double start, offset, length; bool loop, paused; };
    // Without a clock, time stands still at 0.
    double now() const { return clock_ ? clock_() : 0.0; }
    double Elapsed(const Voice& x) const { return now() - x.start; }
    Voice* Find(VoiceId v) {
        auto it = voices_.find(v);
        return it == voices_.end() ? nullptr : &it->second;
    }
    void Sweep() {
        for (auto it = voices_.begin(); it != voices_.end();)
            it = Playing(it->first) ? std::next(it) : voices_.erase(it);
    }
    std::function<double()> clock_;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 0;
};

} // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend(std::function<double()> clock) {
    return std::make_unique<NullAudioBackend>(std::move(clock));
}

} // namespace eng
