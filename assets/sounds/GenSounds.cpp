// Writes the game's sound clips as WAV files, synthesised at build time so that each
// is recognisable, and deterministic: the same files every build.
//
//   effects   a kick thump, a glove catch, a referee's whistle, a button click, a
//             metallic bar ping, a net swish, a thud on the wall, two goal signals
//             (16-bit, 44.1 kHz, mono);
//   the crowd five long mono stems (murmur, chatter, distant chants, claps, fans'
//             whistles) of 31 to 37 s, each its own length, and BG_crowd.layers,
//             which lays them out between the speakers (the mixer pans them and
//             starts each at a random point); its reactions in stereo: the goal's
//             roar with applause, the applause for a save, the rising "ooh", the
//             falling groan; the match flow's goal and miss cues;
//   music     the menu's tune (stereo, 64 s in four parts, A B A' B') and the
//             splash's sting.
//
// The long clips are IMA ADPCM (4 bits a sample) at the lowest rate their band
// allows, which keeps the download and the memory they take small; the short ones
// are plain 16-bit PCM.  See docs/sound.md for the design and the levels.
//
// usage: fk_gen_sounds OUTPUT_DIR     (writes OUTPUT_DIR/<name>.wav and BG_crowd.layers)
#include "engine/audio/ImaAdpcm.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

thread_local int g_rate = 44100; // the rate of the clip being made on this thread (RateScope sets it)
constexpr double kPi = 3.14159265358979323846;
using Buf = std::vector<float>;

// Makes the clips inside its scope at `rate` frames per second.
struct RateScope {
    int old;
    explicit RateScope(int rate) : old(g_rate) { g_rate = rate; }
    ~RateScope() { g_rate = old; }
};

// Small deterministic noise source (xorshift), so builds are reproducible.
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    float operator()() {
        s ^= s << 13; s ^= s >> 17; s ^= s << 5;
        return float(s) / 2147483648.f - 1.f;
    }
    float uniform(double a, double b) { return float(a + (b - a) * (0.5 * ((*this)() + 1.0))); }
    int pick(int n) { return std::min(n - 1, int(uniform(0, n))); }
};

Buf Make(double seconds) { return Buf(size_t(seconds * g_rate), 0.f); }
double T(size_t i) { return double(i) / g_rate; }

// One-pole low-pass and high-pass filters.
struct LowPass {
    float a, y = 0;
    explicit LowPass(double hz) : a(float(1.0 - std::exp(-2.0 * kPi * hz / g_rate))) {}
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
    BandPass(double hz, double qv) : f(0), q(float(1.0 / qv)) { SetHz(hz); }
    void SetHz(double hz) { f = float(2.0 * std::sin(kPi * std::min(hz, g_rate / 6.0) / g_rate)); }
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

float PeakOf(const Buf& b) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    return m;
}

void Normalize(Buf& b, float peak) {
    const float m = PeakOf(b);
    if (m > 0) for (float& v : b) v *= peak / m;
}

// Fades the ends so a one-shot starts and stops without a click.
void FadeEnds(Buf& b, double in, double out) {
    size_t ni = size_t(in * g_rate), no = size_t(out * g_rate);
    for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= float(i) / float(ni);
    for (size_t i = 0; i < no && i < b.size(); ++i) b[b.size() - 1 - i] *= float(i) / float(no);
}

// A loop length of whole ADPCM blocks (1017 frames a block, see WriteAdpcm), so no
// padding of the last block falls into the loop.
double BlockLoop(double seconds) {
    const double frames = std::ceil(seconds * g_rate / 1017.0) * 1017.0;
    return frames / g_rate;
}

// Folds what rings past `length` seconds back onto the start, so the clip loops without a seam.
void WrapTail(Buf& b, double length) {
    const size_t n = size_t(length * g_rate);
    if (b.size() <= n) { b.resize(n, 0.f); return; }
    for (size_t i = n; i < b.size(); ++i) b[(i - n) % n] += b[i];
    b.resize(n);
}

void Mix(Buf& dst, const Buf& src, double at, float gain) {
    size_t o = size_t(at * g_rate);
    for (size_t i = 0; i < src.size() && o + i < dst.size(); ++i) dst[o + i] += src[i] * gain;
}

// A stereo clip: the two channels side by side.
struct Stereo {
    Buf l, r;
};
Stereo MakeStereo(double seconds) { return {Make(seconds), Make(seconds)}; }

void NormalizeStereo(Stereo& s, float peak) {
    const float m = std::max(PeakOf(s.l), PeakOf(s.r));
    if (m > 0) for (Buf* b : {&s.l, &s.r}) for (float& v : *b) v *= peak / m;
}
void FadeEnds(Stereo& s, double in, double out) {
    FadeEnds(s.l, in, out);
    FadeEnds(s.r, in, out);
}
// Adds a mono sound at `pan` (-1 left .. 1 right, equal power).
void MixPanned(Stereo& dst, const Buf& src, double at, float gain, float pan) {
    const float a = float((pan + 1) * kPi / 4);
    Mix(dst.l, src, at, gain * std::cos(a));
    Mix(dst.r, src, at, gain * std::sin(a));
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
        phase += 2 * kPi * f / g_rate;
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
        phase += 2 * kPi * (90 + 60 * std::exp(-t / 0.02)) / g_rate;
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
        phase += 2 * kPi * (2900 + 140 * trill) / g_rate;
        float env = float(std::min(1.0, t / 0.03) * std::min(1.0, (seconds - t) / 0.06));
        float am = float(0.75 + 0.25 * trill);
        b[i] = env * (am * float(std::sin(phase)) + 0.25f * float(std::sin(2 * phase)) + 0.6f * breath(n()));
    }
    Normalize(b, 0.6f);
    return b;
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
        phase += 2 * kPi * (70 + 50 * std::exp(-t / 0.025)) / g_rate;
        b[i] = float(std::sin(phase)) * Env(t, 0.002, 0.06) + 0.9f * lp(n()) * Env(t, 0.001, 0.03);
    }
    Normalize(b, 0.55f);
    FadeEnds(b, 0.0005, 0.03);
    return b;
}

// A bright bell-like note (for the goal signals and the music).
void Bell(Buf& b, double at, double hz, double len, float gain) {
    size_t o = size_t(at * g_rate);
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

// ---- voices of the crowd ----

struct Vowel { double f1, f2, f3; };
// a, e, i, o, u, ae, "uh": the formants of a man's voice (a woman's or a child's are
// the same vowels lifted, see VoiceSpec::formants).
constexpr Vowel kVowels[] = {{750, 1250, 2550}, {520, 1800, 2550}, {330, 2200, 2950}, {520, 880, 2500},
                             {340, 820, 2400},  {650, 1700, 2450}, {600, 1050, 2450}};
constexpr int kA = 0, kE = 1, kI = 2, kO = 3, kU = 4, kAe = 5, kUh = 6;

// How one voice talks or shouts.
struct VoiceSpec {
    double pitch = 160;                      ///< Hz
    std::function<double(double)> contour;   ///< pitch multiplier over the clip (0..1); null = held
    std::function<double(double)> loudness;  ///< envelope over the clip (0..1); null = 1
    double syllableMin = 0.12, syllableMax = 0.3; ///< s
    double phraseMin = 0.8, phraseMax = 3.0; ///< s of talk between pauses
    double pauseMin = 0.3, pauseMax = 2.5;   ///< s of silence
    double formants = 1.0;                   ///< scale of the formants (voice size, a shout lifts them)
    double consonants = 0.3;                 ///< share of syllables opening with a hiss or a click
    double syllableDepth = 0.8;              ///< how far the loudness dips between syllables
    float breath = 0.12f;                    ///< aspiration noise
    bool held = false;                       ///< a held shout: no pauses
    std::vector<int> vowels;                 ///< vowels it uses (empty: all)
    double start = 0;                        ///< s into the clip it starts
};

// Renders one voice as a mono buffer of `seconds`: a buzzing tone (a sawtooth)
// through three formants that glide from vowel to vowel, syllable by syllable, with
// a breath of noise and, at the start of some syllables, a hiss (s, sh) or a click.
Buf Voice(double seconds, const VoiceSpec& v, Noise& n) {
    Buf out = Make(seconds);
    BandPass f1(500, 5), f2(1500, 7), f3(2500, 8), breathBp(1500, 2);
    HighPass hissHp(2800);
    LowPass tilt(2500);
    double phase = n.uniform(0, 1);
    const double vib = n.uniform(4.5, 6.5), vibDepth = n.uniform(0.006, 0.018);
    double c1 = 500, c2 = 1500, c3 = 2500;  // current formants
    double t1 = 500, t2 = 1500, t3 = 2500;  // their targets
    // The state of talk: in a syllable (of syllableLen) within a phrase, or pausing.
    double sylStart = v.start, sylLen = 0.2, phraseEnd = v.start, pauseEnd = v.start;
    float sylAmp = 1, burst = 0, burstDecay = 0.99f;
    bool talking = false;
    double phrasePitch = 1, sylPitch = 1;
    float level = 0; // smoothed loudness
    auto pickVowel = [&] {
        const int k = v.vowels.empty() ? n.pick(int(std::size(kVowels))) : v.vowels[size_t(n.pick(int(v.vowels.size())))];
        t1 = kVowels[k].f1 * v.formants * n.uniform(0.92, 1.08);
        t2 = kVowels[k].f2 * v.formants * n.uniform(0.92, 1.08);
        t3 = kVowels[k].f3 * v.formants * n.uniform(0.95, 1.05);
    };
    pickVowel();
    c1 = t1, c2 = t2, c3 = t3;
    const size_t first = size_t(std::max(0.0, v.start) * g_rate);
    const float glide = float(1.0 - std::exp(-1.0 / (0.035 * g_rate)));
    const float attack = float(1.0 - std::exp(-1.0 / (0.02 * g_rate)));
    for (size_t i = first; i < out.size(); ++i) {
        const double t = T(i);
        if (!talking && t >= pauseEnd) {
            talking = true;
            phraseEnd = t + (v.held ? 1e9 : n.uniform(v.phraseMin, v.phraseMax));
            phrasePitch = n.uniform(0.93, 1.1);
            sylStart = t;
            sylLen = n.uniform(v.syllableMin, v.syllableMax);
        }
        if (talking && t >= sylStart + sylLen) {
            if (t >= phraseEnd) {
                talking = false;
                pauseEnd = t + n.uniform(v.pauseMin, v.pauseMax);
            } else {
                sylStart = t;
                sylLen = n.uniform(v.syllableMin, v.syllableMax);
                sylAmp = n.uniform(0.55, 1.0);
                sylPitch = n.uniform(0.96, 1.05);
                phrasePitch *= 0.995; // a phrase falls a little as it goes
                pickVowel();
                if (n.uniform(0, 1) < v.consonants) { burst = n.uniform(0.4, 1.0); burstDecay = float(std::exp(-1.0 / (n.uniform(0.01, 0.06) * g_rate))); }
            }
        }
        // Loudness: each syllable swells and falls; silence between phrases.
        float target = 0;
        if (talking) {
            const double x = (t - sylStart) / sylLen;
            target = sylAmp * float((1 - v.syllableDepth) + v.syllableDepth * std::sin(kPi * std::clamp(x, 0.0, 1.0)));
        }
        level += attack * (target - level);
        const double clipX = t / seconds;
        const double shape = v.loudness ? v.loudness(clipX) : 1.0;
        if ((i & 15) == 0) {
            c1 += 16 * glide * (t1 - c1);
            c2 += 16 * glide * (t2 - c2);
            c3 += 16 * glide * (t3 - c3);
            f1.SetHz(c1);
            f2.SetHz(c2);
            f3.SetHz(c3);
            breathBp.SetHz(c2);
        }
        const double f = v.pitch * phrasePitch * sylPitch * (v.contour ? v.contour(clipX) : 1.0) *
                         (1 + vibDepth * std::sin(2 * kPi * vib * t));
        phase += f / g_rate;
        phase -= std::floor(phase);
        const float buzz = tilt(float(2 * phase - 1));
        const float noise = n();
        const float voiced = f1(buzz) + 0.7f * f2(buzz) + 0.45f * f3(buzz) + v.breath * breathBp(noise);
        float s = voiced * level;
        if (burst > 0.001f) { s += 0.5f * burst * hissHp(noise); burst *= burstDecay; }
        out[i] = s * float(shape);
    }
    return out;
}

// A hand clap: a short bright burst of noise with a little body.
void Clap(Buf& b, double at, float gain, Noise& n) {
    BandPass bp(n.uniform(900, 2600), 1.3);
    HighPass hp(500);
    const double decay = n.uniform(0.004, 0.009);
    const size_t o = size_t(at * g_rate), len = size_t(0.05 * g_rate);
    for (size_t i = 0; i < len && o + i < b.size(); ++i) {
        const double t = T(i);
        // Two or three quick reflections of the palms make it a clap, not a tick.
        const float env = Env(t, 0.0004, decay) + 0.4f * Env(std::max(0.0, t - 0.0035), 0.0004, decay) * (t > 0.0035);
        b[o + i] += gain * env * (bp(n()) + 0.3f * hp(n()));
    }
}

// Claps of `people` clapping at their own rates between `from` and `to` seconds,
// louder where `shape` (0..1 over the span) is high.
void Applause(Buf& b, double from, double to, int people, Noise& n, const std::function<double(double)>& shape) {
    for (int p = 0; p < people; ++p) {
        const double rate = n.uniform(3.0, 5.5);
        const float g = n.uniform(0.3, 1.0);
        for (double t = from + n.uniform(0, 0.3); t < to; t += (1.0 / rate) * n.uniform(0.85, 1.15)) {
            const double s = shape((t - from) / (to - from));
            if (n.uniform(0, 1) < s) Clap(b, t, g * float(std::sqrt(s)), n);
        }
    }
}

// A fan's whistle through the fingers: a whistled tone that glides, with breath.
void FanWhistle(Buf& b, double at, Noise& n, float gain) {
    const int kind = n.pick(3);
    const double len = kind == 2 ? n.uniform(0.15, 0.3) : n.uniform(0.5, 1.2);
    const double hz = n.uniform(2100, 3300);
    BandPass breath(hz, 6);
    double phase = 0;
    const size_t o = size_t(at * g_rate);
    for (size_t i = 0; i < size_t(len * g_rate) && o + i < b.size(); ++i) {
        const double t = T(i), x = t / len;
        double f = hz;
        if (kind == 0) f *= 1 + 0.12 * std::min(1.0, x * 6);                 // rises, then holds
        else if (kind == 1) f *= x < 0.45 ? 0.7 + 0.7 * x / 0.45 : 1.4 - 0.5 * (x - 0.45); // a wolf whistle
        phase += 2 * kPi * f * (1 + 0.004 * std::sin(2 * kPi * 7 * t)) / g_rate;
        const float env = float(std::min(1.0, t / 0.03) * std::min(1.0, (len - t) / 0.05));
        b[o + i] += gain * env * (float(std::sin(phase)) + 0.35f * breath(n()));
    }
}

// A plain reverberation (four feedback combs): distance and the stands' echo.
Buf Reverb(const Buf& in, double seconds, float wet) {
    Buf out = in;
    const double delays[] = {0.0297, 0.0371, 0.0411, 0.0437};
    for (double d : delays) {
        const size_t n = std::max<size_t>(1, size_t(d * g_rate));
        const float fb = float(std::pow(0.001, d / seconds));
        Buf line(n, 0.f);
        LowPass damp(2500);
        for (size_t i = 0, k = 0; i < in.size(); ++i, k = (k + 1) % n) {
            const float y = line[k];
            line[k] = in[i] + fb * damp(y);
            out[i] += wet * 0.25f * y;
        }
    }
    return out;
}

// Scales a stem to a loudness (RMS), never letting its peak pass `maxPeak`.
void Level(Buf& b, float rms, float maxPeak) {
    double s = 0;
    for (float v : b) s += double(v) * v;
    const float r = float(std::sqrt(s / std::max<size_t>(1, b.size())));
    const float p = PeakOf(b);
    if (r <= 0 || p <= 0) return;
    const float g = std::min(rms / r, maxPeak / p);
    for (float& v : b) v *= g;
}

// ---- the crowd's stems: long mono loops, each of its own length ----
// Each is rendered a little longer than its loop and the overhang folded onto the
// start (WrapTail), so a voice that runs over the end goes on at the beginning.

// Many people talking at once far off: the body of the crowd.
Buf StemMurmur() {
    const double len = BlockLoop(31);
    Noise n(101);
    Buf b = Make(len + 3);
    for (int k = 0; k < 70; ++k) {
        VoiceSpec v;
        const bool high = n.uniform(0, 1) < 0.3;
        v.pitch = high ? n.uniform(190, 280) : n.uniform(95, 165);
        v.formants = high ? n.uniform(1.1, 1.2) : n.uniform(0.95, 1.05);
        v.start = n.uniform(-1, 2);
        v.consonants = 0.35;
        Mix(b, Voice(len + 3, v, n), 0, n.uniform(0.3, 1.0));
    }
    WrapTail(b, len);
    Level(b, 0.14f, 0.95f);
    return b;
}

// Nearer voices: calls, laughs and shouts, brighter and more distinct.
Buf StemChatter() {
    const double len = BlockLoop(33);
    Noise n(103);
    Buf b = Make(len + 3);
    for (int k = 0; k < 24; ++k) {
        VoiceSpec v;
        const bool high = n.uniform(0, 1) < 0.35;
        v.pitch = high ? n.uniform(200, 320) : n.uniform(120, 200);
        v.formants = (high ? 1.15 : 1.0) * n.uniform(1.05, 1.2); // raised voices
        v.consonants = 0.55;
        v.breath = 0.2f;
        v.phraseMin = 0.4, v.phraseMax = 1.6;
        v.pauseMin = 1.0, v.pauseMax = 5.0;
        v.start = n.uniform(-1, 3);
        Mix(b, Voice(len + 3, v, n), 0, n.uniform(0.35, 1.0));
    }
    // Now and then someone shouts out.
    for (double t = n.uniform(0.5, 2); t < len; t += n.uniform(1.5, 4.5)) {
        VoiceSpec v;
        v.pitch = n.uniform(170, 330);
        v.formants = n.uniform(1.2, 1.35);
        v.held = true;
        v.syllableMin = 0.15, v.syllableMax = 0.45;
        v.syllableDepth = 0.4;
        v.vowels = {kA, kE, kAe, kO};
        const double d = n.uniform(0.4, 1.1);
        v.loudness = [](double x) { return std::min(1.0, x * 8) * std::min(1.0, (1 - x) * 4); };
        v.contour = [up = n.uniform(0, 1) < 0.5](double x) { return up ? 1 + 0.15 * x : 1.1 - 0.2 * x; };
        Mix(b, Voice(d, v, n), t, n.uniform(0.5, 1.0));
    }
    WrapTail(b, len);
    Level(b, 0.14f, 0.95f);
    return b;
}

// One sung syllable of a chant by one voice.
void SungNote(Buf& b, double at, double len, double hz, int vowel, float gain, Noise& n) {
    VoiceSpec v;
    v.pitch = hz;
    v.held = true;
    v.syllableMin = v.syllableMax = len + 1;
    v.syllableDepth = 0;
    v.vowels = {vowel};
    v.formants = n.uniform(1.0, 1.12);
    v.loudness = [len](double x) { (void)len; return std::min(1.0, x * 6) * std::min(1.0, (1 - x) * 3); };
    Mix(b, Voice(len, v, n), at, gain);
}

// Far-off singing in rhythm: a few chants in turn, each sung by a group a few times
// over, with pauses between, and claps on the beat for some.
Buf StemChants() {
    const double len = BlockLoop(37);
    Noise n(107);
    Buf b = Make(len + 4);
    struct Note { double beat, beats; int semis; int vowel; };
    // "O-le, o-le o-le o-le", a call of "Come on you ...", a clapped "da da da".
    const std::vector<std::vector<Note>> chants = {
        {{0, 0.75, 0, kO}, {0.75, 1.25, 4, kE}, {2, 0.5, 0, kO}, {2.5, 0.5, 4, kE}, {3, 0.5, 0, kO}, {3.5, 0.5, 4, kE}, {4, 0.75, 2, kO}, {4.75, 1.25, 0, kE}},
        {{0, 0.5, 0, kA}, {0.5, 0.5, 0, kO}, {1, 1, 5, kU}, {2, 0.5, 4, kI}, {2.5, 1.5, 2, kU}},
        {{0, 0.4, 7, kA}, {1, 0.4, 7, kA}, {2, 0.4, 7, kA}, {3, 1.0, 5, kE}},
    };
    const double beat = 60.0 / 104;
    double t = 0.8;
    int which = 0;
    while (t < len - 2) {
        const auto& chant = chants[size_t(which % int(chants.size()))];
        const double bars = chant.back().beat + chant.back().beats;
        const double span = std::ceil(bars / 4) * 4 * beat;
        const int reps = 2 + n.pick(3);
        const double key = 196.0 * std::pow(2.0, n.pick(3) / 12.0);
        for (int r = 0; r < reps && t + span < len + 3; ++r, t += span) {
            for (int singer = 0; singer < 26; ++singer) {
                const double detune = n.uniform(0.985, 1.015), octave = n.uniform(0, 1) < 0.3 ? 0.5 : 1.0;
                const float g = n.uniform(0.4, 1.0);
                for (const Note& note : chant)
                    SungNote(b, t + note.beat * beat + n.uniform(-0.03, 0.03), note.beats * beat * 0.95,
                             key * octave * detune * std::pow(2.0, note.semis / 12.0), note.vowel, g, n);
            }
            if (which % 3 == 2)
                for (int c = 0; c < 4; ++c)
                    for (int p = 0; p < 18; ++p) Clap(b, t + (c + 0.5) * beat + n.uniform(-0.025, 0.025), n.uniform(0.2, 0.6), n);
        }
        t += n.uniform(2.5, 5.0); // a pause before the next chant
        ++which;
    }
    LowPass distance(1800);
    for (float& v : b) v = distance(v);
    b = Reverb(b, 1.2, 0.6f);
    WrapTail(b, len);
    Level(b, 0.14f, 0.95f);
    return b;
}

// Claps about the ground: a few people at any time, swells of applause now and then.
Buf StemClaps() {
    const double len = BlockLoop(35);
    Noise n(109);
    Buf b = Make(len + 1);
    // Scattered single claps and short runs.
    for (double t = 0.1; t < len; t += n.uniform(0.05, 0.45)) {
        const int run = n.uniform(0, 1) < 0.3 ? 2 + n.pick(5) : 1;
        const double every = n.uniform(0.17, 0.28);
        const float g = n.uniform(0.2, 0.8);
        for (int k = 0; k < run; ++k) Clap(b, t + k * every, g, n);
    }
    // Swells: a stand applauds something for a few seconds.
    for (double at : {3.0, 14.5, 26.0}) {
        const double d = n.uniform(2.5, 4.0);
        Applause(b, at, at + d, 30, n, [](double x) { return std::sin(kPi * x); });
    }
    WrapTail(b, len);
    Normalize(b, 0.9f);
    return b;
}

// Fans whistling here and there.
Buf StemWhistles() {
    const double len = BlockLoop(34);
    Noise n(113);
    Buf b = Make(len + 2);
    for (double t = n.uniform(0.5, 2); t < len; t += n.uniform(1.2, 4.5)) {
        FanWhistle(b, t, n, n.uniform(0.3, 1.0));
        if (n.uniform(0, 1) < 0.25) FanWhistle(b, t + n.uniform(0.3, 0.8), n, n.uniform(0.2, 0.6)); // another answers
    }
    b = Reverb(b, 0.8, 0.5f);
    WrapTail(b, len);
    Normalize(b, 0.9f);
    return b;
}

// How the stems are laid out between the speakers: one line a layer, "stem gain pan
// phase" (pan -1 left .. 1 right; phase: where in the stem the layer starts, as a share
// of its length, added to the random start the mixer picks for that stem).  A stem
// heard twice is heard from two places at two points of its loop, so the two sides
// differ; the chants and a third murmur fill the middle.
constexpr const char* kCrowdLayers =
    "# stem                gain  pan   phase\n"
    "Sound/crowd_murmur    0.36 -0.80  0.00\n"
    "Sound/crowd_murmur    0.36  0.80  0.50\n"
    "Sound/crowd_murmur    0.28  0.00  0.27\n"
    "Sound/crowd_chatter   0.46 -0.50  0.00\n"
    "Sound/crowd_chatter   0.46  0.55  0.45\n"
    "Sound/crowd_chants    0.44  0.10  0.00\n"
    "Sound/crowd_claps     0.22 -0.65  0.00\n"
    "Sound/crowd_claps     0.22  0.60  0.40\n"
    "Sound/crowd_whistles  0.16 -0.35  0.00\n"
    "Sound/crowd_whistles  0.14  0.70  0.55\n";

// ---- the crowd's reactions (stereo): many voices, each from its own place ----

// `voices` voices made by `spec` (given the voice's number), each panned at random.
Stereo Reaction(double seconds, int voices, Noise& n, const std::function<VoiceSpec(int)>& spec) {
    Stereo s = MakeStereo(seconds);
    for (int k = 0; k < voices; ++k) MixPanned(s, Voice(seconds, spec(k), n), 0, n.uniform(0.4, 1.0), n.uniform(-0.9, 0.9));
    return s;
}
void AddApplause(Stereo& s, double from, double to, int people, Noise& n, const std::function<double(double)>& shape, float gain) {
    // Two halves of the stand, one each side, and a middle.
    for (float pan : {-0.7f, 0.0f, 0.7f}) {
        Buf b = Make(double(s.l.size()) / g_rate);
        Applause(b, from, to, people / 3, n, shape);
        MixPanned(s, b, 0, gain, pan);
    }
}

// The goal: a roar that leaps up and rises in pitch, holds, then dies away over the
// next six seconds into applause and whistles (8 s in all).
Stereo CrowdGoal() {
    RateScope rate(16000);
    const double len = 8.0;
    Noise n(131);
    auto roar = [](double x) { // over the clip
        const double t = x * 8.0;
        return std::min(1.0, t / 0.25) * (t < 2.6 ? 1.0 : std::exp(-(t - 2.6) / 4.5));
    };
    Stereo s = Reaction(len, 110, n, [&](int) {
        VoiceSpec v;
        v.pitch = n.uniform(0, 1) < 0.3 ? n.uniform(230, 360) : n.uniform(140, 230);
        v.formants = n.uniform(1.3, 1.5);
        v.held = true;
        v.syllableMin = 0.3, v.syllableMax = 0.9;
        v.syllableDepth = 0.35;
        v.vowels = {kA, kAe, kE, kE, kI};
        v.consonants = 0.4;
        v.breath = 0.25f;
        v.contour = [](double x) { const double t = x * 8.0; return 1.0 + 0.25 * std::min(1.0, t / 0.4) - 0.08 * std::max(0.0, t - 2) / 6; };
        v.loudness = roar;
        v.start = n.uniform(0, 0.15);
        return v;
    });
    AddApplause(s, 0.5, len, 120, n, [](double x) { const double t = x * 7.5; return std::min(1.0, t / 1.0) * std::exp(-std::max(0.0, t - 2.0) / 5.0); }, 2.4f);
    Buf w = Make(len);
    for (int k = 0; k < 6; ++k) FanWhistle(w, n.uniform(0.5, 5.5), n, n.uniform(0.3, 0.7));
    MixPanned(s, w, 0, 0.25f, 0.3f);
    NormalizeStereo(s, 0.38f);
    FadeEnds(s, 0.005, 0.6);
    return s;
}

// A save: warm applause with a few shouts of approval.
Stereo CrowdApplause() {
    RateScope rate(16000);
    const double len = 4.5;
    Noise n(137);
    Stereo s = Reaction(len, 20, n, [&](int) {
        VoiceSpec v;
        v.pitch = n.uniform(130, 260);
        v.formants = n.uniform(1.1, 1.25);
        v.phraseMin = 0.3, v.phraseMax = 0.8;
        v.pauseMin = 0.5, v.pauseMax = 3;
        v.vowels = {kA, kE, kO};
        v.loudness = [](double x) { return std::min(1.0, x * 10) * std::exp(-x * 2.5); };
        return v;
    });
    for (float& v : s.l) v *= 0.5f;
    for (float& v : s.r) v *= 0.5f;
    AddApplause(s, 0.1, len, 75, n, [](double x) { const double t = x * 4.4; return std::min(1.0, t / 0.35) * std::exp(-std::max(0.0, t - 0.8) / 1.3); }, 1.0f);
    NormalizeStereo(s, 0.26f);
    FadeEnds(s, 0.003, 0.3);
    return s;
}

// The ball nears the goal, or strikes the frame: a held "ooh" that rises in pitch and
// swells as it goes, then breaks off.
Stereo CrowdOoh() {
    RateScope rate(16000);
    const double len = 2.4;
    Noise n(139);
    return [&] {
        Stereo s = Reaction(len, 90, n, [&](int) {
            VoiceSpec v;
            v.pitch = n.uniform(0, 1) < 0.3 ? n.uniform(210, 300) : n.uniform(120, 190);
            v.formants = n.uniform(0.95, 1.1);
            v.held = true;
            v.syllableMin = v.syllableMax = 5;
            v.syllableDepth = 0;
            v.vowels = {kU, kO};
            v.contour = [](double x) { return 0.82 + 0.45 * std::min(1.0, x / 0.6); };
            v.loudness = [](double x) { return std::pow(std::min(1.0, x / 0.55), 1.5) * (x < 0.6 ? 1.0 : std::exp(-(x - 0.6) * 5)); };
            v.start = n.uniform(0, 0.12);
            return v;
        });
        NormalizeStereo(s, 0.26f);
        FadeEnds(s, 0.003, 0.2);
        return s;
    }();
}

// A miss: a groan, "ohhh", falling in pitch and dark, fading away.
Stereo CrowdGroan() {
    RateScope rate(16000);
    const double len = 3.0;
    Noise n(149);
    Stereo s = Reaction(len, 90, n, [&](int) {
        VoiceSpec v;
        v.pitch = n.uniform(0, 1) < 0.3 ? n.uniform(190, 260) : n.uniform(105, 170);
        v.formants = n.uniform(0.85, 0.95);
        v.held = true;
        v.syllableMin = v.syllableMax = 5;
        v.syllableDepth = 0;
        v.vowels = {kO, kU, kUh};
        v.breath = 0.08f;
        v.contour = [](double x) { return 1.12 - 0.42 * x; };
        v.loudness = [](double x) { const double t = x * 3.0; return std::min(1.0, t / 0.15) * std::exp(-std::max(0.0, t - 0.3) / 1.0); };
        v.start = n.uniform(0, 0.1);
        return v;
    });
    LowPass dl(1000), dr(1000);
    for (float& v : s.l) v = dl(v);
    for (float& v : s.r) v = dr(v);
    NormalizeStereo(s, 0.32f);
    FadeEnds(s, 0.003, 0.3);
    return s;
}

// The match flow's goal cue: a whistle blast over a short burst of cheering.
Stereo GoalCue() {
    RateScope rate(22050);
    const double len = 2.2;
    Noise n(151);
    Stereo s = Reaction(len, 40, n, [&](int) {
        VoiceSpec v;
        v.pitch = n.uniform(150, 320);
        v.formants = n.uniform(1.15, 1.3);
        v.held = true;
        v.syllableMin = 0.3, v.syllableMax = 0.6;
        v.syllableDepth = 0.3;
        v.vowels = {kA, kE, kAe};
        v.loudness = [](double x) { return std::min(1.0, x * 12) * std::exp(-x * 2.2); };
        return v;
    });
    NormalizeStereo(s, 0.6f);
    const Buf w = Whistle(0.55, 73);
    Mix(s.l, w, 0.0, 0.5f);
    Mix(s.r, w, 0.0, 0.5f);
    NormalizeStereo(s, 0.22f);
    FadeEnds(s, 0.003, 0.2);
    return s;
}

// The match flow's miss cue: two falling tones over a short groan.
Stereo MissCue() {
    RateScope rate(22050);
    Stereo s;
    {
        Stereo g = CrowdGroan(); // at 16 kHz: taken again at this rate, sample by sample
        const double ratio = 16000.0 / g_rate;
        s = MakeStereo(double(g.l.size()) / 16000.0);
        for (size_t i = 0; i < s.l.size(); ++i) {
            const double x = i * ratio;
            const size_t a = std::min(g.l.size() - 1, size_t(x)), b = std::min(g.l.size() - 1, a + 1);
            const float f = float(x - double(a));
            s.l[i] = g.l[a] + f * (g.l[b] - g.l[a]);
            s.r[i] = g.r[a] + f * (g.r[b] - g.r[a]);
        }
    }
    Buf tones = Make(0.9);
    for (size_t i = 0; i < tones.size(); ++i) {
        double t = T(i);
        double hz = t < 0.35 ? 392.0 : 311.1;
        double lt = t < 0.35 ? t : t - 0.35;
        tones[i] = float(std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t)) * Env(lt, 0.01, 0.25);
    }
    Mix(s.l, tones, 0.0, 0.25f);
    Mix(s.r, tones, 0.0, 0.25f);
    NormalizeStereo(s, 0.22f);
    return s;
}

// ---- music ----

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A plucked string (Karplus-Strong): the arpeggios.
Buf Pluck(double hz, double len, Noise& n, float brightness = 0.5f) {
    Buf b = Make(len);
    const size_t period = std::max<size_t>(2, size_t(g_rate / hz));
    Buf line(period);
    for (float& v : line) v = n();
    float prev = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const size_t k = i % period;
        const float x = line[k];
        const float y = 0.996f * (brightness * x + (1 - brightness) * prev);
        prev = x;
        line[k] = y;
        b[i] = x;
    }
    FadeEnds(b, 0.002, 0.05);
    return b;
}

// A warm synth voice: two detuned saws through a low-pass that opens with the note.
Buf Synth(double hz, double len, double detune, double cutoff, double attack, double release) {
    Buf b = Make(len + release);
    double p1 = 0, p2 = 0.3;
    LowPass lp1(cutoff), lp2(cutoff);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        p1 += hz * (1 + detune) / g_rate; p1 -= std::floor(p1);
        p2 += hz * (1 - detune) / g_rate; p2 -= std::floor(p2);
        const float env = float(std::min(1.0, t / attack) * (t < len ? 1.0 : std::exp(-(t - len) / (release / 4))));
        b[i] = env * lp2(lp1(float(p1 + p2 - 1)));
    }
    return b;
}

// A lead: a soft square with vibrato that comes in late in the note.
Buf Lead(double hz, double len) {
    Buf b = Make(len + 0.15);
    double p = 0;
    LowPass lp(2600);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        const double vib = 1 + 0.006 * std::min(1.0, t / 0.4) * std::sin(2 * kPi * 5.5 * t);
        p += hz * vib / g_rate; p -= std::floor(p);
        const float env = float(std::min(1.0, t / 0.015) * (t < len ? 1.0 - 0.25 * std::min(1.0, t / 0.6) : 0.75 * std::exp(-(t - len) / 0.04)));
        b[i] = env * lp(float(p < 0.5 ? 1 : -1) * 0.6f + float(std::sin(2 * kPi * p)) * 0.4f);
    }
    return b;
}

Buf KickDrum() {
    Buf b = Make(0.25);
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        ph += 2 * kPi * (48 + 100 * std::exp(-t / 0.025)) / g_rate;
        b[i] = float(std::sin(ph)) * Env(t, 0.001, 0.08);
    }
    return b;
}
Buf Snare(Noise& n) {
    Buf b = Make(0.25);
    BandPass bp(2200, 0.8);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = T(i);
        b[i] = 0.8f * bp(n()) * Env(t, 0.001, 0.06) + 0.5f * float(std::sin(2 * kPi * 190 * t)) * Env(t, 0.001, 0.04);
    }
    return b;
}
Buf Hat(Noise& n, double decay) {
    Buf b = Make(decay * 5);
    HighPass hp(6500);
    for (size_t i = 0; i < b.size(); ++i) b[i] = hp(n()) * Env(T(i), 0.0005, decay);
    return b;
}

// The menu's tune, 120 beats a minute, in four parts of eight bars that make 64 s
// before it comes round again: A (the tune over a light beat, the arpeggio on the
// left), B (a second tune, the beat doubled, a pad across the whole width, the
// arpeggio on the right), A' (the first tune an octave up with a counter-melody
// and the pad) and B' (the second tune with a fill into the return).
Stereo MenuMusic() {
    RateScope rate(22050);
    const double beat = 0.5, bar = 4 * beat, part = 8 * bar, total = BlockLoop(4 * part);
    Noise n(161);
    Stereo s = MakeStereo(total + 3);
    using Chord = std::array<int, 3>;
    const Chord C{60, 64, 67}, Am{57, 60, 64}, F{53, 57, 60}, G{55, 59, 62}, Em{52, 55, 59};
    const std::array<Chord, 8> chordsA{C, Am, F, G, C, Am, F, G}, chordsB{Am, F, C, G, Am, Em, F, G};
    struct Note { double beat, beats; int midi; };
    const std::vector<Note> tuneA = {
        {0, 1, 72}, {1, 1, 76}, {2, 1.5, 79}, {3.5, 0.5, 77}, {4, 2, 76}, {6, 1, 72}, {7, 1, 69},
        {8, 1, 69}, {9, 1, 72}, {10, 1, 77}, {11, 1, 76}, {12, 3, 74},
        {16, 1, 72}, {17, 1, 76}, {18, 1, 79}, {19, 1, 84}, {20, 1, 83}, {21, 1, 81}, {22, 2, 76},
        {24, 1, 77}, {25, 1, 76}, {26, 1, 74}, {27, 1, 72}, {28, 2, 71}, {30, 2, 74}};
    const std::vector<Note> tuneB = {
        {0, 1.5, 81}, {1.5, 0.5, 79}, {2, 2, 76}, {4, 1, 77}, {5, 1, 76}, {6, 2, 72},
        {8, 1, 76}, {9, 1, 79}, {10, 2, 84}, {12, 1, 83}, {13, 1, 81}, {14, 2, 79},
        {16, 1, 81}, {17, 1, 84}, {18, 1, 88}, {19, 1, 86}, {20, 2, 83}, {22, 2, 79},
        {24, 1, 77}, {25, 1, 79}, {26, 1, 81}, {27, 1, 83}, {28, 3, 84}};
    const std::vector<Note> counter = { // under the tune in A'
        {0, 4, 64}, {4, 4, 64}, {8, 4, 65}, {12, 4, 62}, {16, 4, 67}, {20, 4, 69}, {24, 4, 65}, {28, 4, 67}};
    const Buf kick = KickDrum(), snare = Snare(n);
    for (int p = 0; p < 4; ++p) {
        const bool isB = p % 2 == 1, late = p >= 2;
        const double t0 = p * part;
        const auto& chords = isB ? chordsB : chordsA;
        for (int b = 0; b < 8; ++b) {
            const Chord& ch = chords[size_t(b)];
            const double tb = t0 + b * bar;
            // Bass: root and fifth in eighths, the centre.
            for (int e = 0; e < 8; ++e) {
                const int note = ch[0] - 24 + ((e == 3 || e == 7) ? 7 : 0);
                Buf bass = Synth(Midi(note), beat * 0.45, 0.002, 500, 0.005, 0.08);
                MixPanned(s, bass, tb + e * beat / 2, 0.32f, 0.0f);
            }
            // Arpeggio in sixteenths: left in A, right in B.
            for (int q = 0; q < 16; ++q) {
                if (!late && !isB && q % 2) continue; // eighths in the first A
                const int note = ch[size_t(q % 3)] + 12 * (q % 6 < 3 ? 0 : 1);
                Buf pl = Pluck(Midi(note), beat * 0.9, n, 0.45f);
                MixPanned(s, pl, tb + q * beat / 4, 0.16f, isB ? 0.65f : -0.65f);
            }
            // The pad: B and the later parts, wide (each side a little detuned its own way).
            if (isB || late) {
                for (int k = 0; k < 3; ++k) {
                    Mix(s.l, Synth(Midi(ch[size_t(k)]), bar, 0.004, 1400, 0.3, 0.4), tb, 0.05f);
                    Mix(s.r, Synth(Midi(ch[size_t(k)]) * 1.003, bar, 0.006, 1400, 0.3, 0.4), tb, 0.05f);
                }
            }
            // Drums: kick on 1 and 3 (every beat in B), snare on 2 and 4, hats in eighths.
            for (int q = 0; q < 4; ++q) {
                if (isB || q % 2 == 0) MixPanned(s, kick, tb + q * beat, 0.45f, 0.0f);
                if (q % 2 == 1) MixPanned(s, snare, tb + q * beat, 0.22f, -0.15f);
                for (int h = 0; h < 2; ++h) MixPanned(s, Hat(n, h ? 0.012 : 0.02), tb + (q + 0.5 * h) * beat, h ? 0.07f : 0.09f, 0.45f);
            }
            // The fill at the end of B': snares in sixteenths.
            if (p == 3 && b == 7)
                for (int q = 8; q < 16; ++q) MixPanned(s, snare, tb + q * beat / 4, 0.12f + 0.01f * float(q), -0.1f);
        }
        // The tune: an octave up in A'; a counter-melody under it there.
        for (const Note& note : isB ? tuneB : tuneA) {
            Buf ld = Lead(Midi(note.midi + (p == 2 ? 12 : 0)), note.beats * beat * 0.92);
            MixPanned(s, ld, t0 + note.beat * beat, p == 2 ? 0.085f : 0.12f, 0.25f);
        }
        if (p == 2)
            for (const Note& note : counter) MixPanned(s, Synth(Midi(note.midi), note.beats * beat, 0.003, 2000, 0.08, 0.3), t0 + note.beat * beat, 0.09f, -0.45f);
        // A cymbal at the top of each part.
        Buf cym = Hat(n, 0.45);
        MixPanned(s, cym, t0, 0.12f, 0.3f);
    }
    WrapTail(s.l, total);
    WrapTail(s.r, total);
    NormalizeStereo(s, 0.45f);
    return s;
}

// The splash's sting: a rising arpeggio into a bright chord and a cymbal swell,
// spread across the speakers, then quiet for as long as the splash shows (the
// track is played as the splash's music, which loops).
Stereo SplashSting() {
    RateScope rate(22050);
    Noise n(163);
    Stereo s = MakeStereo(7.0);
    const int arp[] = {60, 64, 67, 72, 76};
    for (int k = 0; k < 5; ++k) {
        MixPanned(s, Pluck(Midi(arp[k]), 1.2, n, 0.6f), 0.07 * k, 0.3f, -0.6f + 0.3f * float(k));
        Buf bell = Make(1.0);
        Bell(bell, 0, Midi(arp[k] + 12), 0.8, 0.3f);
        MixPanned(s, bell, 0.07 * k, 0.6f, 0.6f - 0.3f * float(k));
    }
    const int chord[] = {48, 60, 64, 67, 72, 76, 79};
    for (int k = 0; k < 7; ++k) {
        Buf c = Synth(Midi(chord[k]), 1.3, 0.004 + 0.001 * k, 3000, 0.02, 1.0);
        MixPanned(s, c, 0.4, 0.12f, -0.8f + 0.27f * float(k));
    }
    Buf swell = Make(2.4);
    HighPass hp(5000);
    for (size_t i = 0; i < swell.size(); ++i) swell[i] = hp(n()) * float(std::min(1.0, T(i) / 0.4) * std::exp(-std::max(0.0, T(i) - 0.4) / 0.5));
    Mix(s.l, swell, 0.0, 0.15f);
    Buf swell2 = swell;
    std::reverse(swell2.begin(), swell2.begin() + long(swell2.size() / 7)); // the other side not quite the same
    Mix(s.r, swell2, 0.01, 0.15f);
    Mix(s.l, KickDrum(), 0.4, 0.5f);
    Mix(s.r, KickDrum(), 0.4, 0.5f);
    NormalizeStereo(s, 0.45f);
    FadeEnds(s, 0.001, 0.01);
    return s;
}

// ---- writing ----

void WriteHeader(std::FILE* f, uint16_t format, uint16_t channels, uint32_t rate, uint32_t byteRate, uint16_t blockAlign,
                 uint16_t bits, uint32_t dataBytes, uint16_t samplesPerBlock, uint32_t frames) {
    auto u32 = [&](uint32_t v) { uint8_t x[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(x, 1, 4, f); };
    auto u16 = [&](uint16_t v) { uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(x, 1, 2, f); };
    const bool adpcm = format == 0x11;
    const uint32_t fmtSize = adpcm ? 20 : 16;
    const uint32_t factSize = adpcm ? 12 : 0;
    std::fwrite("RIFF", 1, 4, f); u32(4 + 8 + fmtSize + factSize + 8 + dataBytes + (dataBytes & 1)); std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f); u32(fmtSize); u16(format); u16(channels); u32(rate); u32(byteRate); u16(blockAlign); u16(bits);
    if (adpcm) { u16(2); u16(samplesPerBlock); std::fwrite("fact", 1, 4, f); u32(4); u32(frames); }
    std::fwrite("data", 1, 4, f); u32(dataBytes);
}

int16_t Pcm16(float v) { return int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }

bool WriteWav(const std::string& file, const Buf& l, const Buf* r) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const uint16_t channels = r ? 2 : 1;
    const size_t frames = r ? std::min(l.size(), r->size()) : l.size();
    const uint32_t data = uint32_t(frames * 2 * channels);
    WriteHeader(f, 1, channels, uint32_t(g_rate), uint32_t(g_rate) * 2 * channels, uint16_t(2 * channels), 16, data, 0, 0);
    std::vector<int16_t> pcm;
    pcm.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        pcm.push_back(Pcm16(l[i]));
        if (r) pcm.push_back(Pcm16((*r)[i]));
    }
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    return std::fclose(f) == 0;
}

// IMA ADPCM, as WAV files carry it (format 0x11): blocks of 512 bytes a channel, each
// opening with the channel's first sample and step index, then 4-bit codes (mono: two
// a byte, low nibble first; stereo: four bytes of the left, four of the right, ...).
using ImaState = eng::ima::Channel;

bool WriteAdpcm(const std::string& file, const Buf& l, const Buf* r) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    const int channels = r ? 2 : 1;
    const int blockAlign = 512 * channels;
    const int perBlock = (blockAlign - 4 * channels) * 8 / (4 * channels) + 1; // 1017 frames
    const size_t frames = r ? std::min(l.size(), r->size()) : l.size();
    const size_t blocks = (frames + size_t(perBlock) - 1) / size_t(perBlock);
    WriteHeader(f, 0x11, uint16_t(channels), uint32_t(g_rate), uint32_t(size_t(g_rate) * size_t(blockAlign) / size_t(perBlock)),
                uint16_t(blockAlign), 4, uint32_t(blocks * size_t(blockAlign)), uint16_t(perBlock), uint32_t(frames));
    const Buf* ch[2] = {&l, r};
    ImaState state[2];
    std::vector<uint8_t> block(static_cast<size_t>(blockAlign), 0);
    auto sampleAt = [&](int c, size_t i) { return i < frames ? int(Pcm16((*ch[c])[i])) : 0; };
    for (size_t bk = 0; bk < blocks; ++bk) {
        const size_t first = bk * size_t(perBlock);
        std::fill(block.begin(), block.end(), 0);
        for (int c = 0; c < channels; ++c) {
            // A step index that suits the start of the block, so it does not begin out of breath.
            const int s0 = sampleAt(c, first), s1 = sampleAt(c, first + 1);
            state[c].predictor = s0;
            int idx = 0;
            while (idx < 88 && eng::ima::kStep[idx] < std::abs(s1 - s0)) ++idx;
            state[c].index = std::max(0, idx - 1);
            block[size_t(4 * c)] = uint8_t(s0 & 0xFF);
            block[size_t(4 * c + 1)] = uint8_t((s0 >> 8) & 0xFF);
            block[size_t(4 * c + 2)] = uint8_t(state[c].index);
        }
        size_t pos = size_t(4 * channels);
        for (size_t k = 1; k < size_t(perBlock); k += 8) {
            for (int c = 0; c < channels; ++c)
                for (size_t j = 0; j < 8; j += 2, ++pos) {
                    const uint8_t lo = state[c].Encode(sampleAt(c, first + k + j));
                    const uint8_t hi = state[c].Encode(sampleAt(c, first + k + j + 1));
                    block[pos] = uint8_t(lo | hi << 4);
                }
        }
        std::fwrite(block.data(), 1, block.size(), f);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Every file is made on a thread of its own: generation runs in every build.
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> jobs;
    // Short effects: 16-bit PCM at 44.1 kHz.
    const std::pair<const char*, Buf (*)()> effects[] = {
        {"shoot", Kick},
        {"goalkeeper_catch", Catch},
        {"whistle", [] { return Whistle(0.55, 19); }},
        {"button", Button},
        {"ball_hit_bar", BarPing},
        {"ball_hit_net", NetSwish},
        {"ball_hit_player_wall", WallThud},
        {"ball_hit_goal_signal", GoalSignal},
        {"ball_hit_goal_extra_signal", GoalExtraSignal},
    };
    for (auto& [name, make] : effects)
        jobs.emplace_back(std::string(name) + ".wav", [make = make](const std::string& file) { return WriteWav(file, make(), nullptr); });
    // The crowd's stems: mono ADPCM, at 8 kHz where murmur and distance leave nothing
    // above 4 kHz, at 11.025 kHz where voices, claps and whistles reach 5 kHz.
    const struct { const char* name; int rate; Buf (*make)(); } stems[] = {
        {"crowd_murmur", 8000, StemMurmur},   {"crowd_chatter", 11025, StemChatter}, {"crowd_chants", 8000, StemChants},
        {"crowd_claps", 11025, StemClaps},    {"crowd_whistles", 11025, StemWhistles},
    };
    for (auto& st : stems)
        jobs.emplace_back(std::string(st.name) + ".wav", [st](const std::string& file) {
            RateScope rate(st.rate);
            return WriteAdpcm(file, st.make(), nullptr);
        });
    jobs.emplace_back("BG_crowd.layers", [](const std::string& file) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) return false;
        const bool written = std::fputs(kCrowdLayers, f) >= 0;
        return std::fclose(f) == 0 && written;
    });
    // Stereo: the reactions and the menu's tune in ADPCM (each makes itself at its own
    // rate), the splash's sting in PCM.
    const struct { const char* name; bool adpcm; Stereo (*make)(); int rate; } stereo[] = {
        {"crowd_goal", true, CrowdGoal, 16000},          {"crowd_goal_applause", true, CrowdApplause, 16000},
        {"crowd_out", true, CrowdGroan, 16000},          {"crowd_out_ooh", true, CrowdOoh, 16000},
        {"goal_cue", true, GoalCue, 22050},              {"miss_cue", true, MissCue, 22050},
        {"BG_Football_Menu", true, MenuMusic, 22050},    {"BG_Football_Fast", false, SplashSting, 22050},
    };
    for (auto& st : stereo)
        jobs.emplace_back(std::string(st.name) + ".wav", [st](const std::string& file) {
            const Stereo s = st.make();
            RateScope rate(st.rate);
            return st.adpcm ? WriteAdpcm(file, s.l, &s.r) : WriteWav(file, s.l, &s.r);
        });
    std::vector<std::future<bool>> done;
    for (auto& [name, job] : jobs) done.push_back(std::async(std::launch::async, job, dir + "/" + name));
    int status = 0;
    for (size_t k = 0; k < jobs.size(); ++k)
        if (!done[k].get()) {
            std::fprintf(stderr, "fk_gen_sounds: cannot write %s/%s\n", dir.c_str(), jobs[k].first.c_str());
            status = 1;
        }
    return status;
}
