// Clips: the WAV reader on good and bad data, and the generated clips (every
// match sound present, audible, and shaped as the sound it stands for).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "match/SoundManager.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "tests/support/TestWorld.h"

namespace {

// Feeds the WAV reader byte streams built in memory, then loads the game's own sounds and measures
// them. Wav assembles a RIFF stream, and FromWav must turn it into 16-bit samples or fail with an
// error text. The later tests keep a World alive while they fetch clips through Load or
// SoundManager::getSound, and judge them by level, pitch and length. Peak looks into layers and
// reads through Pcm(), while Rms and ZeroCrossingHz read samples directly, so those two need an
// unlayered clip that still holds its samples.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data,
                         bool withFmt = true, bool withData = true) {
    std::vector<uint8_t> b;
    auto put = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(s[i])); };
    // Lowest byte first, as RIFF wants: 22050 (0x5622) goes out as 22 56 00 00.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    // The RIFF size stays 0, so the accepted cases also show that the reader does not rely on it.
    put("RIFF"); u32(0); put("WAVE");
    // The size says 3 and leaves out the pad byte; a reader that skips only 3 bytes looks for "fmt
    // " one byte early.
    put("LIST"); u32(3); b.insert(b.end(), {1, 2, 3}); b.push_back(0); // odd chunk with pad byte
    if (withFmt) {
        put("fmt "); u32(16); u16(uint16_t(format)); u16(uint16_t(channels)); u32(uint32_t(rate));
        // Byte rate, then bytes per frame: 16-bit stereo at 22050 gives 88200 and 4.
        u32(uint32_t(rate * channels * bits / 8)); u16(uint16_t(channels * bits / 8)); u16(uint16_t(bits));
    }
    if (withData) { put("data"); u32(uint32_t(data.size())); b.insert(b.end(), data.begin(), data.end()); }
    return b;
}

TEST(AudioClip, ReadsPcmFormats) {
    struct Case { int format, channels, bits; std::vector<uint8_t> data; std::vector<int16_t> expect; };
    float half = 0.5f;
    std::vector<uint8_t> f32(4);
    std::memcpy(f32.data(), &half, 4);
    // 8-bit samples are unsigned around 0x80, so 0xff becomes 127 << 8 and 0x00 becomes -32768.
    // 24-bit keeps its top two bytes: 0x400000 gives 0x4000, or 16384. Float 0.5 times 32767 is
    // 16383.5, cut to 16383.
    const Case cases[] = {
        {1, 1, 16, {0x01, 0x00, 0xff, 0xff}, {1, -1}},
        {1, 2, 16, {0x00, 0x40, 0x00, 0xc0}, {16384, -16384}},
        {1, 1, 8, {0x80, 0xff, 0x00}, {0, 127 << 8, -32768}},
        {1, 1, 24, {0x00, 0x00, 0x40}, {16384}},
        {3, 1, 32, f32, {16383}},
    };
    for (const auto& c : cases) {
        std::string err;
        auto clip = eng::AudioClip::FromWav(Wav(c.format, c.channels, 22050, c.bits, c.data), &err);
        ASSERT_TRUE(clip) << "format " << c.format << " bits " << c.bits << ": " << err;
        EXPECT_EQ(clip->channels, c.channels);
        EXPECT_EQ(clip->sampleRate, 22050);
        EXPECT_EQ(clip->samples, c.expect) << "bits " << c.bits;
    }
}

TEST(AudioClip, RejectsWhatItCannotRead) {
    const std::vector<uint8_t> pcm{0, 0, 0, 0};
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<uint8_t> notRiff = Wav(1, 1, 22050, 16, pcm);
    notRiff[0] = 'X';
    // Apart from the empty input, each case changes a single byte or argument of a stream that
    // would otherwise be read.
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", notRiff},
        {"no fmt", Wav(1, 1, 22050, 16, pcm, false, true)},
        {"no data", Wav(1, 1, 22050, 16, pcm, true, false)},
        {"six channels", Wav(1, 6, 22050, 16, pcm)},
        {"12-bit", Wav(1, 1, 22050, 12, pcm)},
        {"compressed", Wav(2, 1, 22050, 16, pcm)},
        {"absurd rate", Wav(1, 1, 5, 16, pcm)},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(eng::AudioClip::FromWav(c.bytes, &err)) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
}

TEST(AudioClip, TruncatedDataKeepsWholeFrames) {
    auto bytes = Wav(1, 2, 22050, 16, {1, 0, 2, 0, 3, 0, 4, 0});
    // Five of the eight data bytes remain: one 4-byte stereo frame and a stray byte. The chunk
    // still claims 8, so the reader must go by the bytes present.
    bytes.resize(bytes.size() - 3); // cut into the second frame
    auto clip = eng::AudioClip::FromWav(bytes, nullptr);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, 2}));
}

TEST(AudioClip, MissingClipLogsOnceAndIsNull) {
    support::TestWorld t;
    // A reference, so it shows what the loads below log. The second failed load and the empty path
    // must add nothing.
    const std::vector<std::string>& lines = t.log.lines;
    EXPECT_FALSE(eng::AudioClip::Load("Sound/no_such_clip"));
    EXPECT_FALSE(eng::AudioClip::Load("Sound/no_such_clip"));
    EXPECT_FALSE(eng::AudioClip::Load(""));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Sound/no_such_clip"), std::string::npos);
}

TEST(AudioClip, SamePathGivesTheSameClip) {
    eng::World world;
    auto a = eng::AudioClip::Load("Sound/shoot");
    ASSERT_TRUE(a);
    // Compares pointers: equal content in a second object would fail.
    EXPECT_EQ(a, eng::AudioClip::Load("Sound/shoot"));
}

// ---- the generated clips ----

float Peak(const eng::AudioClip& c) {
    // The loudest stem taken alone, not the mix: stems of 0.4 and 0.5 give 0.5.
    if (!c.layers.empty()) {
        float m = 0;
        for (const auto& l : c.layers) m = std::max(m, Peak(*l.clip));
        return m;
    }
    int m = 0;
    // Widened before abs, since 32768 does not fit in int16_t.
    for (int16_t s : c.Pcm()) m = std::max(m, std::abs(int(s)));
    return float(m) / 32768.f;
}

// from and to are sample indexes, not seconds. The end is clamped to the clip, and an empty range
// gives 0.
float Rms(const eng::AudioClip& c, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, c.samples.size());
    for (size_t i = from; i < to; ++i) sum += double(c.samples[i]) * c.samples[i];
    return to > from ? float(std::sqrt(sum / double(to - from)) / 32768.0) : 0.f;
}

// Zero crossings per second / 2: the dominant pitch of a tonal sound.
float ZeroCrossingHz(const eng::AudioClip& c) {
    int crossings = 0;
    for (size_t i = 1; i < c.samples.size(); ++i)
        if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++crossings;
    // A cycle crosses zero twice: 880 crossings in one second mean 440 Hz.
    return float(crossings) / 2.f / c.length();
}

TEST(AudioClip, ACachedClipWhoseSamplesWentIsReadAgainForTheNextWorld) {
    // Held outside the block so the old clip outlives its world and can be compared with the new
    // one.
    std::shared_ptr<eng::AudioClip> first;
    {
        eng::World a;
        first = eng::AudioClip::Load("Sound/whistle");
        ASSERT_TRUE(first);
        const size_t frames = first->frames();
        ASSERT_GT(frames, 0u);
        first->ReleaseSamples(); // as a device that holds its own copy does
        EXPECT_TRUE(first->samples.empty());
        // The frame count must survive the release, as the samples can no longer supply it.
        EXPECT_EQ(first->frames(), frames);
        EXPECT_EQ(eng::AudioClip::Load("Sound/whistle"), first); // its own world keeps it
    }
    eng::World b;
    auto again = eng::AudioClip::Load("Sound/whistle");
    ASSERT_TRUE(again);
    // The old clip has no samples to give, so the new world must get a fresh object.
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->samplesReleased());
    EXPECT_EQ(again->frames(), first->frames());
    EXPECT_EQ(again->samples.size(), again->frames() * size_t(again->channels));
    EXPECT_EQ(eng::AudioClip::Load("Sound/whistle"), again); // and is shared again from then on
}

TEST(GeneratedSounds, EveryMatchSoundIsThereAndAudible) {
    eng::World world;
    // Goes through SOUND_NAME by number, 0 to 13; a value added beyond that needs a higher bound.
    for (int i = 0; i < 14; ++i) {
        auto type = SOUND_NAME(i);
        auto clip = SoundManager::getSound(type);
        ASSERT_TRUE(clip) << SoundClipPath(type);
        EXPECT_GT(clip->length(), 0.04f) << SoundClipPath(type);
        // Effects are short; the crowd and the menu's tune run 30 s and more before they repeat.
        if (type == SOUND_NAME::BG_Crowd || type == SOUND_NAME::BG_Menu) EXPECT_GE(clip->length(), 30.f) << SoundClipPath(type);
        else EXPECT_LT(clip->length(), 12.f) << SoundClipPath(type);
        EXPECT_GT(Peak(*clip), 0.3f) << SoundClipPath(type);
        EXPECT_LE(Peak(*clip), 1.f) << SoundClipPath(type);
    }
    for (const char* cue : {"Sound/goal_cue", "Sound/miss_cue"}) EXPECT_TRUE(eng::AudioClip::Load(cue)) << cue;
}

TEST(GeneratedSounds, ShapesMatchWhatTheyStandFor) {
    eng::World world;
    auto kick = SoundManager::getSound(SOUND_NAME::Shoot);
    auto whistle = SoundManager::getSound(SOUND_NAME::Whistle);
    auto click = SoundManager::getSound(SOUND_NAME::Button);
    auto cheer = SoundManager::getSound(SOUND_NAME::Crowd_Goal);
    ASSERT_TRUE(kick && whistle && click && cheer);
    // A kick is a short low thump: loud at once, quiet 0.25 s later.
    const size_t r = size_t(kick->sampleRate);
    // Compares the first 50 ms with the span from 0.25 to 0.30 s; a factor of 10 is 20 dB.
    EXPECT_GT(Rms(*kick, 0, r / 20), 10 * Rms(*kick, r / 4, r * 3 / 10));
    EXPECT_LT(ZeroCrossingHz(*kick), 600.f);
    // A whistle is a high held tone.
    EXPECT_NEAR(ZeroCrossingHz(*whistle), 2900.f, 500.f);
    EXPECT_GT(whistle->length(), 0.5f);
    // A button click is over in a blink; the cheer lasts seconds.
    EXPECT_LT(click->length(), 0.15f);
    EXPECT_GT(cheer->length(), 2.f);
}

TEST(GeneratedSounds, LoopsJoinWithoutAClick) {
    eng::World world;
    std::vector<std::shared_ptr<eng::AudioClip>> loops;
    for (auto type : {SOUND_NAME::BG_Crowd, SOUND_NAME::BG_Menu, SOUND_NAME::BG_Menu1}) {
        auto clip = SoundManager::getSound(type);
        ASSERT_TRUE(clip) << SoundClipPath(type);
        if (clip->layers.empty()) loops.push_back(clip);
        for (const auto& l : clip->layers) loops.push_back(l.clip); // every stem loops on its own
        EXPECT_GT(clip->length(), 4.f) << SoundClipPath(type);
    }
    for (const auto& clip : loops) {
        // Per channel: the last frame runs on into the first.
        const std::vector<int16_t> pcm = clip->Pcm();
        // n counts samples across channels, so the last frame starts at n - ch: with 8 stereo
        // samples, 0 is held against 6 and 1 against 7.
        const size_t ch = size_t(clip->channels), n = pcm.size();
        ASSERT_GT(n, ch) << clip->path;
        for (size_t c = 0; c < ch; ++c) {
            int jump = std::abs(int(pcm[c]) - int(pcm[n - ch + c]));
            // Neighbouring samples of a moving wave differ anyway, so a step of up to about 18 %
            // of full scale passes.
            EXPECT_LT(jump, 6000) << clip->path << " channel " << c;
        }
    }
}

} // namespace
