/*
 * Turns WAV bytes into clips of 16-bit samples. Load asks the current world's clip cache, or with
 * no world goes straight to ReadFile, which reads the whole file and passes the bytes to FromWav.
 * FromWav works in three passes: it walks the chunks, checks the format they gave, then converts
 * the samples. The clip is made only after every check has passed, so a refused file uses up no
 * serial.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {

namespace {

// Counts from 1, so 0 stays the mark of a clip that FromWav did not make. Atomic, so two threads
// parsing at once still get different serials.
uint64_t NextClipSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Builds the little-endian value byte by byte, so `p` needs no alignment.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

std::string AudioResourceRoot() {
    if (const char* env = std::getenv("FREEKICK_RESOURCES"); env && *env) return env;
    return FK_RESOURCE_DIR;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& b, std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // The bound leaves room for a chunk's 8-byte header, so `avail` below cannot wrap.
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return fail("short fmt chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = int(U32(chunk + 12));
            bits = U16(chunk + 22);
            // The real format is the first two bytes of the sub-format, 24 bytes into the body,
            // hence the 26 needed.
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = U16(chunk + 32); // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = size > avail ? avail : size; // a truncated file keeps what it has
        }
        // Chunks are padded to even length: a body at 20 with size 5 puts the next header at 26.
        pos = body + size + (size & 1);
        if (pos < body) break; // overflow
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail("only mono and stereo are read");
    if (rate < 1000 || rate > 192000) return fail("sample rate out of range");
    const bool pcm = format == 1, flt = format == 3;
    if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32))
        return fail("unsupported sample format");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->serial = NextClipSerial();
    const size_t bytes = size_t(bits / 8);
    // Keeps whole frames only: 10 bytes of 16-bit stereo are 5 values, cut to 4.
    const size_t count = dataSize / bytes / size_t(channels) * size_t(channels);
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytes;
        int v = 0;
        if (flt) {
            float f;
            std::memcpy(&f, s, 4);
            // Without the clamp a sample of 1.5 would become 49150 and wrap when narrowed to 16
            // bits.
            f = f < -1.f ? -1.f : (f > 1.f ? 1.f : f);
            v = int(f * 32767.f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
            // 32512.
            v = (int(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = int16_t(U16(s));
        } else if (bits == 24) {
            // The three bytes go to the top of the word so the sign bit lands in place; the shift
            // then drops the lowest 8 bits of the sample.
            v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 16;
        } else {
            v = int32_t(U32(s)) >> 16;
        }
        clip->samples[i] = int16_t(v);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::ReadFile(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open";
        return nullptr;
    }
    // Read whole in one call, not a character at a time.
    const std::streamoff size = in.tellg();
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    // A failed read leaves no bytes, which FromWav refuses as not a WAVE file.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) bytes.clear();
    return FromWav(bytes, error);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    if (World* w = World::currentOrNull()) return AudioSystem::Of(*w).Clip(resourcePath);
    auto clip = ReadFile(AudioResourceRoot() + "/" + resourcePath + ".wav", nullptr);
    if (clip) clip->path = resourcePath;
    return clip;
}

} // namespace eng
