/*
 * Turns WAV bytes or a text list of layers into clips, and answers for their length and samples
 * whichever form they take. ReadFile brings a file into memory and FromWav parses it: IMA ADPCM
 * stays as its stored blocks until Pcm decodes them, other accepted formats become 16-bit samples
 * at once. FromLayers builds a clip that holds no sound itself, only references to other clips
 * with gain, pan and phase. ReleaseSamples ends the data's life: it saves the length first, then
 * raises released_, after which frames and length answer from the saved values.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ImaAdpcm.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Counting starts at 1, so no clip numbered here shares the 0 a default-made clip has. The atomic
// keeps numbers distinct when clips are made on several threads.
uint64_t NextClipSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Built byte by byte, so the little-endian value comes out right on any host and at any alignment,
// which chunk offsets do not promise.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// IMA ADPCM blocks: each opens, for every channel, with its first sample (16 bits),
// its step index and a zero byte; then 4-bit codes, low nibble first, mono two a
// byte, stereo in runs of four bytes (eight codes) a channel.

// Frames of one full block.
size_t ImaFramesPerBlock(int blockAlign, int channels) { return size_t(blockAlign - 4 * channels) * 2 / size_t(channels) + 1; }

// Frames that `bytes` of blocks hold: whole blocks, and of a cut-off last block its
// header and every whole run of eight codes.
size_t ImaFrames(size_t bytes, int blockAlign, int channels) {
    // Example, mono with 256-byte blocks and 600 bytes: two whole blocks give 2 * 505 frames, and
    // the 88 left over give 1 from the header plus 84 / 4 * 8 = 168, so 1179. A remainder shorter
    // than a header adds nothing.
    const size_t whole = bytes / size_t(blockAlign), rest = bytes % size_t(blockAlign);
    const size_t header = size_t(4 * channels), run = size_t(4 * channels);
    size_t frames = whole * ImaFramesPerBlock(blockAlign, channels);
    if (rest >= header) frames += 1 + (rest - header) / run * 8;
    return frames;
}

void DecodeIma(const std::vector<uint8_t>& data, int blockAlign, int channels, size_t frames, std::vector<int16_t>& out) {
    // Zero-filled first, so frames the data does not reach stay silent.
    out.assign(frames * size_t(channels), 0);
    const size_t perBlock = ImaFramesPerBlock(blockAlign, channels);
    size_t frame = 0;
    for (size_t at = 0; at < data.size() && frame < frames; at += size_t(blockAlign)) {
        const uint8_t* b = data.data() + at;
        const size_t avail = std::min(size_t(blockAlign), data.size() - at);
        if (avail < size_t(4 * channels)) break;
        ima::Channel ch[2];
        for (int c = 0; c < channels; ++c) {
            ch[c].predictor = int16_t(U16(b + 4 * c));
            ch[c].index = std::min(int(b[4 * c + 2]), 88); // a damaged index is held in range
            out[frame * size_t(channels) + size_t(c)] = int16_t(ch[c].predictor);
        }
        // The last block may hold more codes than the clip has frames, since the fact chunk can
        // lower the count.
        const size_t blockFrames = std::min(perBlock, frames - frame);
        size_t pos = size_t(4 * channels);
        // Starts at 1 because the header already gave the block's first frame; each pass takes
        // eight codes per channel.
        for (size_t k = 1; k < blockFrames; k += 8) {
            for (int c = 0; c < channels; ++c) {
                for (size_t j = 0; j < 8; ++j) {
                    const size_t byte = pos + j / 2;
                    // Leaves only this channel's run; the samples it would have filled keep their
                    // zero.
                    if (byte >= avail) break;
                    const int sample = ch[c].Decode((j & 1) ? b[byte] >> 4 : b[byte] & 15);
                    // Codes come in eights but a block may be cut anywhere: with blockFrames at 4,
                    // the pass at k = 1 stores j = 0 to 2 and drops the rest, which keeps writes
                    // inside `out`.
                    if (k + j < blockFrames) out[(frame + k + j) * size_t(channels) + size_t(c)] = int16_t(sample);
                }
                // Moves to the next channel's run: in stereo, the first pass reads bytes 8 to 11
                // for the left and 12 to 15 for the right.
                pos += 4;
            }
        }
        frame += blockFrames;
    }
}

} // namespace

size_t AudioClip::frames() const {
    // The acquire pairs with the release store in ReleaseSamples: whoever sees true also sees the
    // saved counts.
    if (released_.load(std::memory_order_acquire)) return releasedFrames_;
    if (!layers.empty()) {
        size_t m = 0;
        for (const Layer& l : layers) m = std::max(m, l.clip ? l.clip->frames() : 0);
        return m;
    }
    if (!adpcm_.empty()) return adpcmFrames_;
    return channels > 0 ? samples.size() / size_t(channels) : 0;
}

float AudioClip::length() const {
    if (released_.load(std::memory_order_acquire)) return releasedLength_;
    if (!layers.empty()) {
        float m = 0;
        // Compared in seconds, as layers may differ in rate: 44100 frames at 22050 Hz last 2 s and
        // outlast 66150 frames at 44100 Hz, though frames() reports the latter.
        for (const Layer& l : layers) m = std::max(m, l.clip ? l.clip->length() : 0.f);
        return m;
    }
    return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0.f;
}

// Decodes afresh on each ADPCM call and copies plain samples, so the result belongs to the caller
// and is worth keeping rather than asking for again.
std::vector<int16_t> AudioClip::Pcm() const {
    if (adpcm_.empty() || released_.load(std::memory_order_acquire)) return samples;
    std::vector<int16_t> out;
    DecodeIma(adpcm_, blockAlign_, channels, adpcmFrames_, out);
    return out;
}

size_t AudioClip::heldBytes() const {
    size_t n = samples.size() * sizeof(int16_t) + adpcm_.size();
    for (const Layer& l : layers) n += l.clip ? l.clip->heldBytes() : 0;
    return n;
}

void AudioClip::ReleaseSamples() {
    if (released_.load(std::memory_order_acquire)) return;
    // Both totals are taken while the data is still here, because they are computed from it.
    releasedFrames_ = frames();
    releasedLength_ = length();
    for (Layer& l : layers)
        if (l.clip) l.clip->ReleaseSamples();
    released_.store(true, std::memory_order_release);
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<int16_t>().swap(samples);
    std::vector<uint8_t>().swap(adpcm_);
}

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
    int format = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    int64_t factFrames = -1;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = U32(chunk + 4);
        size_t body = pos + 8;
        size_t avail = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The declared size and the bytes really present are both checked, as either may be
            // too small for the fields read below.
            if (size < 16 || avail < 16) return fail("short fmt chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = int(U32(chunk + 12));
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = U16(chunk + 32); // extensible: sub-format
        } else if (std::memcmp(chunk, "fact", 4) == 0) {
            if (size >= 4 && avail >= 4) factFrames = U32(chunk + 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            dataSize = size > avail ? avail : size; // a truncated file keeps what it has
        }
        // Chunks are padded to an even length, so a body of 5 bytes is followed by the next header
        // 6 bytes on.
        pos = body + size + (size & 1);
        if (pos < body) break; // overflow
    }
    if (!format) return fail("no fmt chunk");
    if (!data) return fail("no data chunk");
    if (channels < 1 || channels > 2) return fail("only mono and stereo are read");
    if (rate < 1000 || rate > 192000) return fail("sample rate out of range");
    if (format == 0x11) { // IMA ADPCM: kept as blocks, decoded when a device takes it
        if (bits != 4) return fail("IMA ADPCM with other than 4 bits a sample");
        // A block must be its header plus at least one whole run of eight codes per channel.
        // DecodeIma steps by such runs, and ImaFrames divides by the block size. Stereo with 512
        // bytes passes: 504 is a multiple of 8.
        if (blockAlign <= 4 * channels || (blockAlign - 4 * channels) % (4 * channels) != 0)
            return fail("IMA ADPCM block size does not fit its channels");
        auto clip = std::make_shared<AudioClip>();
        clip->sampleRate = rate;
        clip->channels = channels;
        clip->serial = NextClipSerial();
        clip->blockAlign_ = blockAlign;
        clip->adpcmFrames_ = ImaFrames(dataSize, blockAlign, channels);
        // The fact chunk gives the true length; the last block's padding is not sound.
        if (factFrames >= 0) clip->adpcmFrames_ = std::min(clip->adpcmFrames_, size_t(factFrames));
        clip->adpcm_.assign(data, data + dataSize);
        // With no blocks left the clip reports zero length, so HasSound is false.
        if (clip->adpcmFrames_ == 0) clip->adpcm_.clear();
        return clip;
    }
    const bool pcm = format == 1, flt = format == 3;
    if (!(pcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(flt && bits == 32))
        return fail("unsupported sample format");

    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->serial = NextClipSerial();
    const size_t bytes = size_t(bits / 8);
    // Rounds down to whole frames: 10 bytes of 16-bit stereo give 5 values, 2 frames, so 4
    // samples.
    const size_t count = dataSize / bytes / size_t(channels) * size_t(channels);
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = data + i * bytes;
        int v = 0;
        if (flt) {
            float f;
            std::memcpy(&f, s, 4);
            // Clamped before scaling, so louder values flatten at full scale instead of
            // overflowing 16 bits.
            f = f < -1.f ? -1.f : (f > 1.f ? 1.f : f);
            v = int(f * 32767.f);
        } else if (bits == 8) {
            // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
            v = (int(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = int16_t(U16(s));
        } else if (bits == 24) {
            // The three bytes go to the top of the word so the sign lands in bit 31; the shift
            // then keeps the upper 16 bits.
            v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 16;
        } else {
            v = int32_t(U32(s)) >> 16;
        }
        clip->samples[i] = int16_t(v);
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::ReadFile(const std::string& file, std::string* error) {
    // Opened at the end so that tellg gives the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = "cannot open";
        return nullptr;
    }
    // Read whole in one call, not a character at a time.
    const std::streamoff size = in.tellg();
    std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
    in.seekg(0);
    // A failed read empties the buffer, so FromWav refuses it rather than parsing a partly filled
    // one.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) bytes.clear();
    return FromWav(bytes, error);
}

std::shared_ptr<AudioClip> AudioClip::FromLayers(const std::string& text,
                                                  const std::function<std::shared_ptr<AudioClip>(const std::string&)>& load,
                                                  std::string* error) {
    auto clip = std::make_shared<AudioClip>();
    clip->serial = NextClipSerial();
    clip->channels = 2;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        Layer layer;
        std::string path;
        if (!(in >> path)) continue; // blank or a comment
        // Gain, pan and phase for columns the line leaves out.
        float values[3] = {1, 0, 0};
        int got = 0;
        for (std::string word; got < 3 && in >> word; ++got) {
            char* end = nullptr;
            values[got] = std::strtof(word.c_str(), &end);
            // Refuses a word with no number, one with something after it such as "0.5x", and
            // infinities or NaN.
            if (end == word.c_str() || *end || !std::isfinite(values[got])) {
                if (error) *error = "line " + std::to_string(number) + ": \"" + word + "\" is not a number";
                return nullptr;
            }
        }
        if (std::string extra; in >> extra) {
            if (error) *error = "line " + std::to_string(number) + ": more than a path and three numbers";
            return nullptr;
        }
        layer.gain = std::clamp(values[0], 0.f, 1.f);
        layer.pan = std::clamp(values[1], -1.f, 1.f);
        // Keeps the fractional part, so any phase wraps into the loop: 1.25 becomes 0.25 and -0.25
        // becomes 0.75.
        layer.phase = values[2] - std::floor(values[2]);
        layer.clip = load(path);
        if (!layer.clip) continue; // the loader has said why; the others still play
        if (!layer.clip->layers.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": \"" + path + "\" is itself layered";
            return nullptr;
        }
        // The first layer kept sets the nominal rate; length() goes by each layer's own.
        if (clip->layers.empty()) clip->sampleRate = layer.clip->sampleRate;
        clip->layers.push_back(std::move(layer));
    }
    if (clip->layers.empty()) {
        if (error) *error = "no layer to play";
        return nullptr;
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
    if (resourcePath.empty()) return nullptr;
    if (World* w = World::currentOrNull()) return AudioSystem::Of(*w).Clip(resourcePath);
    const std::string base = AudioResourceRoot() + "/" + resourcePath;
    // A .layers file wins over a .wav of the same name; if it does not parse, the result is null
    // and the .wav is not tried.
    if (std::ifstream layers(base + ".layers"); layers) {
        const std::string text((std::istreambuf_iterator<char>(layers)), std::istreambuf_iterator<char>());
        std::map<std::string, std::shared_ptr<AudioClip>> read; // a stem heard twice is read once
        auto clip = FromLayers(text, [&read](const std::string& p) {
            // A reference into the map, so assigning it below stores the clip for later lines; a
            // failed read stays null and is tried again.
            auto& c = read[p];
            if (!c && (c = ReadFile(AudioResourceRoot() + "/" + p + ".wav", nullptr))) c->path = p;
            return c;
        }, nullptr);
        if (clip) clip->path = resourcePath;
        return clip;
    }
    auto clip = ReadFile(base + ".wav", nullptr);
    if (clip) clip->path = resourcePath;
    return clip;
}

} // namespace eng
