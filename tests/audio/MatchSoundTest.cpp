// The match and the menu heard through a real audio back end: the windowed game
// plays into OpenAL Soft's wave writer (standing in for a sound card).  The match
// session lets the crowd be heard alone for 36 s, then kicks three times: onto the
// bar, over it, and into the goal.  The written sound is measured as a listener
// would judge it:
//   - the crowd bed never repeats: its autocorrelation at every lag from 2 to 30 s
//     stays under 0.5 (an exact loop gives 1 at its length);
//   - it sounds of voices, not a rumble: the 1.5-4 kHz band within 15 dB of the
//     300-1500 Hz band; wide but not hollow (the channels differ, yet go together);
//   - the kick stands out of the murmur; the goal's roar is still above the bed 5 s
//     after the goal; the cheer and the groan differ (spectral centroids at least
//     30 % apart);
//   - the menu's music is stereo (L-R above -30 dB of L+R); the splash has its sting;
//   - nothing clips: every sample under -1 dBFS.
#include "engine/audio/AudioClip.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string RunCommand(const std::string& cmd, int& status) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) { status = -1; return out; }
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A recording as two channels of floats.
struct Take {
    int rate = 44100;
    std::vector<float> l, r;
    double length() const { return double(l.size()) / rate; }
    size_t At(double t) const { return std::min(l.size(), size_t(std::max(0.0, t) * rate)); }
    // L+R over [from, to), halved.
    std::vector<float> Mono(double from, double to) const {
        std::vector<float> m;
        for (size_t i = At(from); i < At(to); ++i) m.push_back(0.5f * (l[i] + r[i]));
        return m;
    }
};

Take ToTake(const eng::AudioClip& c) {
    Take t;
    t.rate = c.sampleRate;
    for (size_t i = 0; i < c.frames(); ++i) {
        t.l.push_back(c.samples[i * size_t(c.channels)] / 32768.f);
        t.r.push_back(c.samples[i * size_t(c.channels) + size_t(c.channels - 1)] / 32768.f);
    }
    return t;
}

float Rms(const Take& s, double from, double to) {
    double sum = 0;
    const size_t a = s.At(from), b = s.At(to);
    for (size_t i = a; i < b; ++i) sum += 0.5 * (double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i]);
    return b > a ? float(std::sqrt(sum / double(b - a))) : 0.f;
}

// The take through two one-pole low-passes at `hz`.
Take LowPassed(const Take& s, double hz) {
    Take out = s;
    const float a = float(1 - std::exp(-2 * M_PI * hz / s.rate));
    for (std::vector<float>* ch : {&out.l, &out.r}) {
        float y1 = 0, y2 = 0;
        for (float& v : *ch) {
            y1 += a * (v - y1);
            y2 += a * (y1 - y2);
            v = y2;
        }
    }
    return out;
}

float Peak(const Take& s) {
    float m = 0;
    for (size_t i = 0; i < s.l.size(); ++i) m = std::max({m, std::fabs(s.l[i]), std::fabs(s.r[i])});
    return m;
}

using Complex = std::complex<double>;
void Fft(std::vector<Complex>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = 2 * M_PI / double(len) * (inverse ? 1 : -1);
        const Complex w(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            Complex u(1);
            for (size_t k = 0; k < len / 2; ++k, u *= w) {
                const Complex x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
    if (inverse) for (auto& v : a) v /= double(n);
}

// The highest normalised autocorrelation of `x` (at `rate`) at any lag in [from, to] s.
double MaxAutocorrelation(const std::vector<float>& x, int rate, double from, double to, double* at) {
    size_t n = 1;
    while (n < 2 * x.size()) n <<= 1;
    std::vector<Complex> a(n);
    for (size_t i = 0; i < x.size(); ++i) a[i] = x[i];
    Fft(a, false);
    for (auto& v : a) v = std::norm(v);
    Fft(a, true);
    std::vector<double> energy(x.size() + 1, 0); // prefix sums of x^2
    for (size_t i = 0; i < x.size(); ++i) energy[i + 1] = energy[i] + double(x[i]) * x[i];
    double best = -1;
    for (size_t lag = size_t(from * rate); lag <= size_t(to * rate) && lag < x.size(); ++lag) {
        const double e1 = energy[x.size() - lag], e2 = energy[x.size()] - energy[lag];
        if (e1 <= 0 || e2 <= 0) continue;
        const double r = a[lag].real() / std::sqrt(e1 * e2);
        if (r > best) { best = r; if (at) *at = double(lag) / rate; }
    }
    return best;
}

// Mean power spectrum of `x` (Hann windows of 4096, half overlapping); bin k is k*rate/4096 Hz.
std::vector<double> Spectrum(const std::vector<float>& x) {
    const size_t n = 4096;
    std::vector<double> p(n / 2, 0);
    int frames = 0;
    for (size_t at = 0; at + n <= x.size(); at += n / 2, ++frames) {
        std::vector<Complex> a(n);
        for (size_t i = 0; i < n; ++i) a[i] = x[at + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n)));
        Fft(a, false);
        for (size_t k = 0; k < n / 2; ++k) p[k] += std::norm(a[k]);
    }
    if (frames) for (double& v : p) v /= frames;
    return p;
}
double Band(const std::vector<double>& p, int rate, double lo, double hi) {
    double s = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const double hz = double(k) * rate / 4096.0;
        if (hz >= lo && hz < hi) s += p[k];
    }
    return s;
}
double Centroid(const std::vector<double>& p, int rate) {
    double s = 0, w = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const double hz = double(k) * rate / 4096.0;
        if (hz < 100 || hz > 10000) continue;
        s += hz * p[k];
        w += p[k];
    }
    return w > 0 ? s / w : 0;
}

// Correlation of the two channels over [from, to): 1 mono, 0 unrelated, -1 out of phase.
double ChannelCorrelation(const Take& s, double from, double to) {
    double lr = 0, ll = 0, rr = 0;
    for (size_t i = s.At(from); i < s.At(to); ++i) {
        lr += double(s.l[i]) * s.r[i];
        ll += double(s.l[i]) * s.l[i];
        rr += double(s.r[i]) * s.r[i];
    }
    return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}
// Loudness of L-R beside L+R, in dB.
double SideToMidDb(const Take& s, double from, double to) {
    double side = 0, mid = 0;
    for (size_t i = s.At(from); i < s.At(to); ++i) {
        side += double(s.l[i] - s.r[i]) * (s.l[i] - s.r[i]);
        mid += double(s.l[i] + s.r[i]) * (s.l[i] + s.r[i]);
    }
    return mid > 0 ? 10 * std::log10(std::max(side, 1e-30) / mid) : -300;
}

// Power of `x` at `hz` (Goertzel).
double PowerAt(const std::vector<float>& x, size_t from, size_t n, double hz, int rate) {
    const double w = 2 * std::cos(2 * M_PI * hz / rate);
    double a = 0, b = 0;
    for (size_t i = from; i < from + n && i < x.size(); ++i) {
        const double c = x[i] + w * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - w * a * b;
}
// When the referee's whistle (2.9 kHz with its trill) last starts in [from, to): the
// 20 ms whose power there rises past 30 times the median of the span after 0.4 s below
// it, the last such; -1 if never.
double LastWhistle(const Take& s, double from, double to) {
    const std::vector<float> x = s.Mono(from, to);
    const size_t n = size_t(0.02 * s.rate);
    std::vector<double> p;
    for (size_t at = 0; at + n <= x.size(); at += n) {
        double m = 0;
        for (double hz : {2760.0, 2900.0, 3040.0}) m = std::max(m, PowerAt(x, at, n, hz, s.rate));
        p.push_back(m);
    }
    if (p.empty()) return -1;
    std::vector<double> sorted = p;
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // A whistle's trill rises past the mark many times: a new whistle starts only after
    // 0.4 s below it, so the start found is the last whistle's own, not its last warble.
    const size_t quiet = size_t(0.4 / 0.02);
    double last = -1;
    size_t lastAbove = 0;
    bool above = false;
    for (size_t k = 0; k < p.size(); ++k)
        if (p[k] > 30 * median) {
            if (!above || k - lastAbove >= quiet) last = from + double(k * n) / s.rate;
            above = true;
            lastAbove = k;
        }
    return last;
}

struct Recording {
    std::string out, skip;
    int status = 0;
    Take take;
    bool ok = false;
};

// Runs the windowed game on `args` with the session `lines`, sound written to NAME.wav.
Recording Record(const std::string& name, const std::string& args, const std::string& lines) {
    Recording rec;
    const std::string dir = std::string(FK_SOURCE_DIR) + "/build/test-output/audio";
    std::filesystem::create_directories(dir);
    const std::string conf = dir + "/" + name + ".conf", wav = dir + "/" + name + ".wav", session = dir + "/" + name + ".jsonl";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
    std::ofstream(session) << lines;
    std::remove(wav.c_str());
    std::remove((dir + "/" + name + ".sqlite3").c_str());
    std::string env = "ALSOFT_CONF=" + conf;
    if (!std::getenv("DISPLAY")) env += " SDL_VIDEODRIVER=offscreen";
    rec.out = RunCommand(env + " " + FK_FREEKICK_BIN + " " + args + " --input " + session + " --prefs " + dir + "/" + name +
                             ".sqlite3", rec.status);
    if (rec.status == 2 && rec.out.find("unknown scene") != std::string::npos) rec.skip = "no such scene in this build";
    else if (rec.out.find("could not open a window") != std::string::npos) rec.skip = "no window here";
    else if (rec.out.find("no sound device") != std::string::npos) rec.skip = "OpenAL's wave writer is not available";
    if (!rec.skip.empty() || rec.status != 0) return rec;
    auto sound = eng::AudioClip::ReadFile(wav, nullptr);
    if (!sound || sound->channels != 2) return rec;
    rec.take = ToTake(*sound);
    rec.ok = true;
    return rec;
}

TEST(MatchSound, AStadiumThatNeverLoopsReactsToTheBarAMissAndAGoal) {
    // The keeper is handed to the (absent) human player so it does not step (it still dives).
    // The kicks: onto the bar off the keeper's side (it stays out), high over it, and into the
    // goal, which wins the level.
    const double kBedFrom0 = 3.0, kBedTo0 = 37.5, kBar = 38.0, kOver0 = 44.0, kGoal0 = 50.0, kEnd = 60.0;
    std::ostringstream s;
    s << "{\"t\":2.0,\"call\":\"GoalKeeperLevel.setGKControlByHuman\"}\n";
    const std::pair<double, const char*> kicks[] = {{kBar, "[340,612]"}, {kOver0, "[270,690]"}, {kGoal0, "[300,500]"}};
    for (auto& [t, to] : kicks) {
        s << "{\"t\":" << t - 0.1 << ",\"dump\":\"prefs\"}\n";
        s << "{\"t\":" << t << ",\"swipe\":{\"from\":[270,120],\"to\":" << to << ",\"duration\":0.25}}\n";
    }
    s << "{\"t\":" << kEnd << ",\"quit\":true}\n";
    const Recording rec = Record("match", "--scene 2.ShootWall --seed 1", s.str());
    if (!rec.skip.empty()) GTEST_SKIP() << rec.skip;
    ASSERT_EQ(rec.status, 0) << rec.out;
    ASSERT_TRUE(rec.ok) << "no stereo sound written";
    // The sound's clock is the wave writer's, not the session's (the device opens while the
    // window does, and writes ahead or behind on a busy machine): the first kick's thump,
    // the first loud moment after the crowd alone, sets the one against the other.
    const Take& m = rec.take;
    const Take low = LowPassed(m, 300); // a kick's thump is low; whistles and claps are not
    const float lowCalm = Rms(low, 2.0, 30.0);
    double first = -1;
    for (double t = 5.0; t < m.length() - 1; t += 0.01)
        if (Rms(low, t, t + 0.01) > std::max(0.02f, 6 * lowCalm)) { first = t; break; }
    ASSERT_GT(first, kBar - 6) << "something loud before the first kick";
    ASSERT_LT(first, kBar + 4) << "no first kick heard";
    const double shift = kBar - first; // session time minus sound time, give or take the kick's own delay
    const double kBedFrom = std::max(1.0, kBedFrom0 - shift), kBedTo = kBedTo0 - shift, kOver = kOver0 - shift,
                 kGoal = kGoal0 - shift;
    // What the log says happened: the frame struck on the first kick, the goal on the third.
    int kick = -1, frameKick = -1, goalKick = -1;
    {
        std::istringstream lines(rec.out);
        for (std::string l; std::getline(lines, l);) {
            if (l.rfind("DUMP prefs", 0) == 0) ++kick;
            if (l.find("the ball hit the frame") != std::string::npos && frameKick < 0) frameKick = kick;
            if (l == "GOallllllllllllllllllllll" && goalKick < 0) goalKick = kick;
        }
    }
    EXPECT_EQ(frameKick, 0) << rec.out;
    ASSERT_EQ(goalKick, 2) << rec.out;

    // ---- the bed alone ----
    const float murmur = Rms(m, kBedFrom, kBedTo);
    EXPECT_GT(murmur, 0.005f) << "no crowd";
    EXPECT_LT(murmur, 0.08f) << "the crowd drowns the game";
    {
        // Autocorrelation at 11.025 kHz (four samples averaged): enough for a loop to show.
        std::vector<float> mono = m.Mono(kBedFrom, kBedTo), low;
        for (size_t i = 0; i + 4 <= mono.size(); i += 4) low.push_back(0.25f * (mono[i] + mono[i + 1] + mono[i + 2] + mono[i + 3]));
        double lag = 0;
        const double r = MaxAutocorrelation(low, m.rate / 4, 2.0, 30.0, &lag);
        std::printf("crowd bed: highest autocorrelation %.3f (at %.2f s)\n", r, lag);
        EXPECT_LT(r, 0.5) << "the bed repeats after " << lag << " s";
        const auto p = Spectrum(mono);
        const double voices = 10 * std::log10(Band(p, m.rate, 1500, 4000)), body = 10 * std::log10(Band(p, m.rate, 300, 1500));
        std::printf("crowd bed: 1.5-4 kHz %.1f dB beside 300-1500 Hz (%.1f dB apart)\n", voices - body, body - voices);
        EXPECT_GT(voices, body - 15) << "muffled: the voices' band is " << body - voices << " dB under the body";
        const double rho = ChannelCorrelation(m, kBedFrom, kBedTo);
        std::printf("crowd bed: channel correlation %.2f, L-R %.1f dB of L+R\n", rho, SideToMidDb(m, kBedFrom, kBedTo));
        EXPECT_LT(rho, 0.85) << "narrow";
        EXPECT_GT(rho, 0.0) << "hollow";
    }

    // ---- the kicks ----
    // The scoring kick's thump stands out of the murmur, low and sudden (the referee's
    // whistle just before it is high).  The wave writer's clock drifts from the session's
    // by up to a second over these twelve on a busy machine, so it is looked for widely.
    double onset = -1;
    for (double t = kGoal - 2.0; t < kGoal + 2.0; t += 0.01)
        if (Rms(low, t, t + 0.01) > std::max(0.02f, 6 * lowCalm)) { onset = t; break; }
    ASSERT_GT(onset, 0) << "no kick heard over the crowd";
    // The goal: the loudest quarter second after the kick's thump.
    float goal = 0;
    double goalAt = 0;
    for (double t = onset + 0.5; t < onset + 3.5; t += 0.05)
        if (const float r = Rms(m, t, t + 0.25); r > goal) { goal = r; goalAt = t; }
    EXPECT_GT(goal, 2 * murmur) << "the goal is no louder than the murmur";
    // The goal itself: where the sound first comes to half its loudest.
    double goalOnset = goalAt;
    for (double t = onset + 0.4; t < goalAt; t += 0.02)
        if (Rms(m, t, t + 0.05) > 0.5f * goal) { goalOnset = t; break; }
    const float after5 = Rms(m, goalOnset + 5.0, goalOnset + 5.5);
    std::printf("goal: %.4f at its loudest, %.4f 5 s later, bed %.4f (%.1f dB above it)\n", goal, after5, murmur,
                20 * std::log10(after5 / murmur));
    EXPECT_GT(after5, 1.4f * murmur) << "the roar has died within 5 s";
    // Cheer (after the goal's signal and whistle) against groan (the kick over the bar,
    // from its end to the referee's whistle that places the ball again 1.5 s later: the
    // last whistle before the scoring kick).
    const double whistle = LastWhistle(m, kOver + 0.5, onset - 0.1);
    ASSERT_GT(whistle, 0) << "no whistle for the next kick";
    const double cheer = Centroid(Spectrum(m.Mono(goalAt + 0.5, goalAt + 2.5)), m.rate);
    const double groan = Centroid(Spectrum(m.Mono(whistle - 1.4, whistle - 0.05)), m.rate);
    std::printf("cheer centroid %.0f Hz, groan centroid %.0f Hz (%.0f %% apart)\n", cheer, groan, 100 * (cheer / groan - 1));
    EXPECT_GT(cheer, 1.3 * groan);
    EXPECT_GT(ChannelCorrelation(m, goalAt, goalAt + 2), -0.1);
    EXPECT_LT(ChannelCorrelation(m, goalAt, goalAt + 2), 0.95);

    // ---- never clipping: every sample under -1 dBFS ----
    std::printf("match: peak %.1f dBFS\n", 20 * std::log10(Peak(m)));
    EXPECT_LT(Peak(m), 0.891f);

    // ---- the menu's music, in stereo ----
    const Recording menu = Record("menu", "--scene MainMenu", "{\"t\":9.0,\"quit\":true}\n");
    if (!menu.skip.empty()) GTEST_SKIP() << menu.skip;
    ASSERT_EQ(menu.status, 0) << menu.out;
    ASSERT_TRUE(menu.ok);
    const double side = SideToMidDb(menu.take, 1.0, 8.5);
    std::printf("menu music: L-R %.1f dB of L+R, peak %.1f dBFS\n", side, 20 * std::log10(Peak(menu.take)));
    EXPECT_GT(Rms(menu.take, 1.0, 8.5), 0.01f) << "no music";
    EXPECT_GT(side, -30.0);
    EXPECT_LT(Peak(menu.take), 0.891f);

    // ---- the splash's sting, once the policy is accepted ----
    const Recording splash = Record("splash", "--scene Splash",
                                    "{\"t\":1.0,\"click\":\"OnAcceptButton\"}\n{\"t\":4.0,\"quit\":true}\n");
    ASSERT_TRUE(splash.ok) << splash.out;
    // Quiet before the press, the sting after it: the loudest and the quietest quarter second.
    float sting = 0, before = 1;
    for (double t = 0; t + 0.25 <= splash.take.length(); t += 0.05) {
        sting = std::max(sting, Rms(splash.take, t, t + 0.25));
        before = std::min(before, Rms(splash.take, t, t + 0.25));
    }
    std::printf("splash: %.4f at its quietest, %.4f during the sting, peak %.1f dBFS\n", before, sting, 20 * std::log10(Peak(splash.take)));
    EXPECT_GT(sting, 0.02f) << "no sting";
    EXPECT_GT(sting, 5 * before);
    EXPECT_LT(Peak(splash.take), 0.891f);
}

} // namespace
