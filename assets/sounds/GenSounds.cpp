// Writes the game's sound clips as 16-bit WAV files (the crowds in stereo, the
// rest mono), synthesised so that
// each is recognisable: a kick thump, a glove catch, a referee's whistle, a
// cheering and a groaning crowd, a button click, a metallic bar ping, a net
// swish, a thud on the wall, two goal signals, crowd and menu loops, and the
// goal and miss cues of the match flow.  Deterministic: the same files every build.
//
// Levels: every clip peaks well below full scale, and the ones heard together at
// a goal (the crowd bed, the cheer, the goal signal, the flow's cue, the net)
// are set so their sum stays under -1 dBFS.
//
// usage: fk_gen_sounds OUTPUT_DIR     (writes OUTPUT_DIR/<name>.wav)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Buf = std::vector<float>;

// Small deterministic noise source (xorshift), so builds are reproducible.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    float operator()() {
        s ^= s << 13; s ^= s >> 17; s ^= s << 5;
        return float(s) / 2147483648.f - 1.f;
    }
    float uniform(float a, float b) { return a + (b - a) * (0.5f * ((*this)() + 1.f)); }
};

Buf Make(double seconds) { return Buf(size_t(seconds * kRate), 0.f); }
double T(size_t i) { return double(i) / kRate; }

// One-pole low-pass and high-pass filters.
struct LowPass {
    float a, y = 0;
    explicit LowPass(double hz) : a(float(1.0 - std::exp(-2.0 * kPi * hz / kRate))) {}
    float operator()(float x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass lp;
    explicit HighPass(double hz) : lp(hz) {}
    float operator()(float x) { return x - lp(x); }
};
// Two-pole resonant band-pass (state variable filter).
struct BandPass {
    float f, q, low = 0, band = 0;
    BandPass(double hz, double qv) : f(float(2.0 * std::sin(kPi * hz / kRate))), q(float(1.0 / qv)) {}
    void SetHz(double hz) { f = float(2.0 * std::sin(kPi * std::min(hz, kRate / 6.0) / kRate)); }
    float operator()(float x) {
        low += f * band;
        float high = x - low - q * band;
        band += f * high;
        return band;
    }
};

float Env(double t, double attack, double decay) {
    if (t < attack) return float(t / attack);
    return float(std::exp(-(t - attack) / decay));
}

void Normalize(Buf& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0) for (float& v : b) v *= peak / m;
}

// Fades the ends so a one-shot starts and stops without a click.
void FadeEnds(Buf& b, double in, double out) {
    size_t ni = size_t(in * kRate), no = size_t(out * kRate);
    for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= float(i) / float(ni);
    for (size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= float(i) / float(no);
}

// Makes a loop seamless: the tail is cross-faded into the head and cut off.
Buf LoopSeamless(const Buf& b, double fade) {
    size_t n = size_t(fade * kRate);
    if (n * 2 >= b.size()) return b;
    Buf out(b.begin(), b.end() - long(n));
    for (size_t i = 0; i < n; ++i) {
        float w = float(i) / float(n);
        out[i] = out[i] * w + b[b.size() - n + i] * (1.f - w);
    }
    return out;
}

void Mix(Buf& dst, const Buf& src, double at, float gain) {
    size_t o = size_t(at * kRate);
    for (size_t i = 0; i < src.size() && o + i < dst.size(); ++i) dst[o + i] += src[i] * gain;
}

// ---- the clips ----

Buf Kick() { // a leather thump: falling low sine with a short slap of noise
    Buf b = Make(0.35);
    Noise n(11);
    LowPass lp(2500);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double f = 55 + 110 * std::exp(-t / 0.03);
        phase += 2 * kPi * f / kRate;
        float body = float(std::sin(phase)) * Env(t, 0.002, 0.07);
        float slap = lp(n()) * Env(t, 0.0005, 0.012);
        b[i] = body + 0.8f * slap;
    }
    Normalize(b, 0.55f);
    FadeEnds(b, 0.0005, 0.02);
    return b;
}

Buf Catch() { // gloves closing on the ball: a dull slap and a soft thud
    Buf b = Make(0.3);
    Noise n(23);
    BandPass bp(900, 1.2);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        phase += 2 * kPi * (90 + 60 * std::exp(-t / 0.02)) / kRate;
        float thud = float(std::sin(phase)) * Env(t, 0.003, 0.05);
        float slap = bp(n()) * (Env(t, 0.001, 0.025) + 0.5f * Env(std::max(0.0, t - 0.03), 0.001, 0.02) * (t > 0.03));
        b[i] = 0.7f * thud + 1.2f * slap;
    }
    Normalize(b, 0.55f);
    FadeEnds(b, 0.0005, 0.03);
    return b;
}

Buf Whistle(double seconds, uint32_t seed) { // pea whistle: ~2.9 kHz with a rattling trill and breath
    Buf b = Make(seconds);
    Noise n(seed);
    BandPass breath(2900, 4);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double trill = std::sin(2 * kPi * 28 * t);
        phase += 2 * kPi * (2900 + 140 * trill) / kRate;
        float env = float(std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.06));
        float am = float(0.75 + 0.25 * trill);
        b[i] = env * (am * float(std::sin(phase)) + 0.25f * float(std::sin(2 * phase)) + 0.6f * breath(n()));
    }
    Normalize(b, 0.6f);
    return b;
}

// A stereo clip: the two channels side by side.
struct Stereo {
    Buf l, r;
};
Stereo MakeStereo(double seconds) { return {Make(seconds), Make(seconds)}; }

void NormalizeStereo(Stereo& s, float peak) {
    float m = 0;
    for (float v : s.l) m = std::max(m, std::fabs(v));
    for (float v : s.r) m = std::max(m, std::fabs(v));
    if (m > 0) for (Buf* b : {&s.l, &s.r}) for (float& v : *b) v *= peak / m;
}

// A crowd: many separate voices, each a buzzy tone through two vowel formants,
// shouting in its own rhythm of syllables and placed at its own spot between
// the speakers, over a faint room hiss.  `pitch` moves every voice's pitch over
// the clip (1 = held); `shape` is the loudness envelope; `claps` adds hand claps.
Stereo Crowd(double seconds, int voices, uint32_t seed, const std::function<double(double)>& pitch,
             const std::function<double(double)>& shape, double vowelHz, double noiseGain, int claps = 0) {
    Stereo out = MakeStereo(seconds);
    Noise n(seed);
    for (int v = 0; v < voices; ++v) {
        const double base = n.uniform(110, 380);
        const double vib = n.uniform(4, 7), vibDepth = n.uniform(0.01, 0.03);
        const double start = n.uniform(0, 0.25) * seconds * 0.3;
        const float gain = n.uniform(0.4f, 1.f);
        // Syllables: the voice swells and falls at its own rate, offset from the others.
        const double syllableHz = n.uniform(1.2f, 3.5f), syllablePhase = n.uniform(0, 1);
        const float syllableDepth = n.uniform(0.3f, 0.8f);
        const float pan = n.uniform(-1, 1);
        const float gl = gain * float(std::cos((pan + 1) * kPi / 4)), gr = gain * float(std::sin((pan + 1) * kPi / 4));
        BandPass f1(vowelHz * n.uniform(0.85f, 1.15f), 3), f2(vowelHz * 1.9 * n.uniform(0.9f, 1.1f), 4);
        double phase = n.uniform(0, 1);
        for (size_t i = size_t(start * kRate); i < out.l.size(); ++i) {
            const double t = T(i);
            const double f = base * pitch(t / seconds) * (1 + vibDepth * std::sin(2 * kPi * vib * t + v));
            phase += f / kRate;
            phase -= std::floor(phase);
            const float saw = float(2 * phase - 1);
            const float syl = 1.f - syllableDepth * float(0.5 + 0.5 * std::sin(2 * kPi * (syllableHz * t + syllablePhase)));
            const float voice = (f1(saw) + 0.6f * f2(saw)) * syl * float(std::min(1.0, (t - start) / 0.08));
            out.l[i] += gl * voice;
            out.r[i] += gr * voice;
        }
    }
    // Hand claps: short bright bursts, each from its own place.
    for (int c = 0; c < claps; ++c) {
        const double at = n.uniform(0.02f, 0.85f) * seconds;
        const float pan = n.uniform(-1, 1), g = n.uniform(0.3f, 1.f);
        BandPass bp(n.uniform(1200, 2200), 1.5);
        const size_t o = size_t(at * kRate);
        for (size_t i = 0; i < size_t(0.03 * kRate) && o + i < out.l.size(); ++i) {
            const float x = g * bp(n()) * Env(T(i), 0.0005, 0.006);
            out.l[o + i] += x * (1 - pan) * 0.5f * 8.f / float(voices);
            out.r[o + i] += x * (1 + pan) * 0.5f * 8.f / float(voices);
        }
    }
    BandPass hissL(1200, 0.7), hissR(1300, 0.7);
    for (size_t i = 0; i < out.l.size(); ++i) {
        const float s = float(shape(T(i) / seconds));
        out.l[i] = (out.l[i] / float(voices) * 4.f + float(noiseGain) * hissL(n())) * s;
        out.r[i] = (out.r[i] / float(voices) * 4.f + float(noiseGain) * hissR(n())) * s;
    }
    return out;
}

void FadeEnds(Stereo& s, double in, double out) {
    FadeEnds(s.l, in, out);
    FadeEnds(s.r, in, out);
}

Stereo CrowdGoal() { // a roar that swells at once and holds, rising in pitch, with clapping
    Stereo s = Crowd(3.2, 90, 31, [](double x) { return 1.0 + 0.35 * std::min(1.0, x * 3); },
                     [](double x) { return std::min(1.0, x / 0.06) * (x < 0.6 ? 1.0 : 1.0 - (x - 0.6) / 0.4 * 0.9); },
                     750, 0.06, 160);
    NormalizeStereo(s, 0.34f);
    FadeEnds(s, 0.005, 0.2);
    return s;
}

Stereo CrowdOut() { // a groan: "ohhh" falling in pitch, fading
    Stereo s = Crowd(2.2, 70, 37, [](double x) { return 1.05 - 0.35 * x; },
                     [](double x) { return std::min(1.0, x / 0.12) * std::exp(-x * 1.6); }, 420, 0.03);
    NormalizeStereo(s, 0.32f);
    FadeEnds(s, 0.005, 0.15);
    return s;
}

Buf Button() { // a short bright click
    Buf b = Make(0.06);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        b[i] = float(std::sin(2 * kPi * 1800 * t) + 0.4 * std::sin(2 * kPi * 3600 * t)) * Env(t, 0.001, 0.012);
    }
    Normalize(b, 0.5f);
    FadeEnds(b, 0.0005, 0.005);
    return b;
}

Buf BarPing() { // ball on the aluminium frame: inharmonic ringing partials over a knock
    Buf b = Make(1.4);
    const double partials[][3] = {{523, 1.0, 0.55}, {1187, 0.6, 0.35}, {2017, 0.45, 0.22}, {3120, 0.3, 0.12}};
    Noise n(41);
    LowPass lp(1800);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        double s = 0;
        for (auto& p : partials) s += p[1] * std::sin(2 * kPi * p[0] * t) * std::exp(-t / p[2]);
        b[i] = float(s) * float(std::min(1.0, t / 0.001)) + lp(n()) * Env(t, 0.0005, 0.01);
    }
    Normalize(b, 0.55f);
    FadeEnds(b, 0.0005, 0.05);
    return b;
}

Buf NetSwish() { // the ball running into the net: a rustling, airy swish
    Buf b = Make(0.6);
    Noise n(43);
    HighPass hp(2500);
    LowPass rustleLp(30);
    Noise rn(47);
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        float rustle = 0.6f + 0.8f * std::fabs(rustleLp(rn()) * 8.f);
        float env = float(std::min(1.0, t / 0.04) * std::exp(-t / 0.18));
        b[i] = hp(n()) * env * rustle;
    }
    Normalize(b, 0.38f);
    FadeEnds(b, 0.001, 0.05);
    return b;
}

Buf WallThud() { // ball on bodies: a muffled, lower thud
    Buf b = Make(0.3);
    Noise n(53);
    LowPass lp(600);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = T(i);
        phase += 2 * kPi * (70 + 50 * std::exp(-t / 0.025)) / kRate;
        b[i] = float(std::sin(phase)) * Env(t, 0.002, 0.06) + 0.9f * lp(n()) * Env(t, 0.001, 0.03);
    }
    Normalize(b, 0.55f);
    FadeEnds(b, 0.0005, 0.03);
    return b;
}

// A bright bell-like note (for the goal signals and the music).
void Bell(Buf& b, double at, double hz, double len, float gain) {
    size_t o = size_t(at * kRate);
    for (size_t i = 0; o + i < b.size() && T(i) < len; ++i) {
        double t = T(i);
        double s = std::sin(2 * kPi * hz * t) + 0.5 * std::sin(2 * kPi * hz * 2 * t) * std::exp(-t / 0.1) +
                   0.25 * std::sin(2 * kPi * hz * 3.01 * t) * std::exp(-t / 0.05);
        b[o + i] += gain * float(s) * Env(t, 0.004, len * 0.35);
    }
}

Buf GoalSignal() { // a rising major arpeggio, C-E-G-C
    Buf b = Make(1.3);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int k = 0; k < 4; ++k) Bell(b, 0.12 * k, notes[k], 0.9, 1.f);
    Normalize(b, 0.31f);
    FadeEnds(b, 0.001, 0.1);
    return b;
}

Buf GoalExtraSignal() { // a fanfare for the hard corners: faster, higher, with a sparkle and a final chord
    Buf b = Make(1.9);
    const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5, 1568.0};
    for (int k = 0; k < 6; ++k) Bell(b, 0.08 * k, notes[k], 0.7, 0.9f);
    for (double hz : {1046.5, 1318.5, 1568.0, 2093.0}) Bell(b, 0.55, hz, 1.3, 0.8f);
    Noise n(59);
    HighPass hp(6000);
    for (size_t i = 0; i < b.size(); ++i) b[i] += 0.25f * hp(n()) * Env(T(i), 0.05, 0.4);
    Normalize(b, 0.32f);
    FadeEnds(b, 0.001, 0.15);
    return b;
}

// The crowd bed: a murmur of many voices with slow swells, seamless.  It plays
// under everything, so it is the quietest crowd.
Stereo CrowdLoop() {
    Stereo s = Crowd(8.6, 110, 61, [](double) { return 1.0; },
                     [](double x) { return 0.8 + 0.2 * std::sin(2 * kPi * x * 3); }, 600, 0.05, 40);
    Stereo loop{LoopSeamless(s.l, 0.6), LoopSeamless(s.r, 0.6)};
    NormalizeStereo(loop, 0.32f);
    return loop;
}

// A short music loop: bass on the root, a plucked arpeggio and a simple beat.
Buf MusicLoop(double bpm, int bars, uint32_t seed, const std::vector<std::vector<double>>& chords) {
    const double beat = 60.0 / bpm;
    const double len = beat * 4 * bars;
    Buf b = Make(len + 1.0);
    Noise n(seed);
    for (int bar = 0; bar < bars; ++bar) {
        const auto& ch = chords[size_t(bar) % chords.size()];
        double t0 = bar * 4 * beat;
        for (int q = 0; q < 8; ++q) Bell(b, t0 + q * beat / 2, ch[size_t(q) % ch.size()] * 2, beat * 1.2, 0.35f);
        for (int q = 0; q < 4; ++q) { // bass
            size_t o = size_t((t0 + q * beat) * kRate);
            for (size_t i = 0; o + i < b.size() && T(i) < beat * 0.9; ++i) {
                double t = T(i);
                b[o + i] += 0.5f * float(std::sin(2 * kPi * ch[0] / 2 * t)) * Env(t, 0.005, beat * 0.5);
            }
            // kick on every beat, a hat on the off-beats
            for (size_t i = 0; o + i < b.size() && T(i) < 0.15; ++i) {
                double t = T(i);
                b[o + i] += 0.6f * float(std::sin(2 * kPi * (50 + 90 * std::exp(-t / 0.02)) * t)) * Env(t, 0.001, 0.05);
            }
            size_t h = o + size_t(beat / 2 * kRate);
            HighPass hp(7000);
            for (size_t i = 0; h + i < b.size() && T(i) < 0.05; ++i) b[h + i] += 0.2f * hp(n()) * Env(T(i), 0.001, 0.012);
        }
    }
    // Wrap the tail that rings past the loop's end onto its start, then cut.
    size_t L = size_t(len * kRate);
    Buf out(b.begin(), b.begin() + long(L));
    for (size_t i = L; i < b.size(); ++i) out[i - L] += b[i];
    Normalize(out, 0.5f);
    return out;
}

Buf MenuLoop() {
    return MusicLoop(112, 4, 67, {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}});
}
Buf FastLoop() {
    return MusicLoop(150, 4, 71, {{293.7, 370.0, 440.0}, {246.9, 293.7, 370.0}, {196.0, 246.9, 293.7}, {220.0, 277.2, 329.6}});
}

Stereo GoalCue() { // the match flow's goal cue: a whistle blast over a cheer
    Stereo s = CrowdGoal();
    const Buf w = Whistle(0.5, 73);
    Mix(s.l, w, 0.0, 0.3f);
    Mix(s.r, w, 0.0, 0.3f);
    NormalizeStereo(s, 0.26f);
    return s;
}

Stereo MissCue() { // the match flow's miss cue: two falling tones over a groan
    Stereo s = CrowdOut();
    Buf tones = Make(0.9);
    for (size_t i = 0; i < tones.size(); ++i) {
        double t = T(i);
        double hz = t < 0.35 ? 392.0 : 311.1;
        double lt = t < 0.35 ? t : t - 0.35;
        tones[i] = float(std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t)) * Env(lt, 0.01, 0.25);
    }
    Mix(s.l, tones, 0.0, 0.25f);
    Mix(s.r, tones, 0.0, 0.25f);
    NormalizeStereo(s, 0.26f);
    return s;
}

bool WriteWav(const std::string& file, const Buf& l, const Buf* r) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { uint8_t x[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(x, 1, 4, f); };
    auto u16 = [&](uint16_t v) { uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(x, 1, 2, f); };
    const uint16_t channels = r ? 2 : 1;
    const size_t frames = r ? std::min(l.size(), r->size()) : l.size();
    const uint32_t data = uint32_t(frames * 2 * channels);
    std::fwrite("RIFF", 1, 4, f); u32(36 + data); std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(channels); u32(kRate); u32(kRate * 2 * channels);
    u16(uint16_t(2 * channels)); u16(16);
    std::fwrite("data", 1, 4, f); u32(data);
    auto pcm16 = [](float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); };
    std::vector<int16_t> pcm;
    pcm.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        pcm.push_back(pcm16(l[i]));
        if (r) pcm.push_back(pcm16((*r)[i]));
    }
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::pair<const char*, std::function<Buf()>> mono[] = {
        {"shoot", Kick},
        {"goalkeeper_catch", Catch},
        {"whistle", [] { return Whistle(0.9, 19); }},
        {"button", Button},
        {"ball_hit_bar", BarPing},
        {"ball_hit_net", NetSwish},
        {"ball_hit_player_wall", WallThud},
        {"ball_hit_goal_signal", GoalSignal},
        {"ball_hit_goal_extra_signal", GoalExtraSignal},
        {"BG_Football_Menu", MenuLoop},
        {"BG_Football_Fast", FastLoop},
    };
    const std::pair<const char*, std::function<Stereo()>> stereo[] = {
        {"crowd_goal", CrowdGoal}, {"crowd_out", CrowdOut}, {"BG_crowd", CrowdLoop},
        {"goal_cue", GoalCue},     {"miss_cue", MissCue},
    };
    auto fail = [](const std::string& file) {
        std::fprintf(stderr, "fk_gen_sounds: cannot write %s\n", file.c_str());
        return 1;
    };
    for (auto& [name, make] : mono) {
        const std::string file = dir + "/" + name + ".wav";
        if (!WriteWav(file, make(), nullptr)) return fail(file);
    }
    for (auto& [name, make] : stereo) {
        const std::string file = dir + "/" + name + ".wav";
        const Stereo s = make();
        if (!WriteWav(file, s.l, &s.r)) return fail(file);
    }
    return 0;
}
