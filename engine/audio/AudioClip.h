#pragma once
// A sound loaded by resource path ("Sound/shoot" -> <resources>/Sound/shoot.wav):
// mono or stereo, kept in memory until a sound device holds its own copy.  Clips
// are shared: every source that plays the same path holds the same clip.
//
// Three kinds:
//   - 16-bit PCM samples (any PCM or float WAV is read into these);
//   - IMA ADPCM (WAV format 0x11), kept as its 4-bit blocks and decoded when a
//     device takes the clip (Pcm()), so a long clip costs a quarter of the memory
//     while it is held;
//   - layered (<path>.layers, a small text file): several clips played together,
//     each from its own place between the speakers and from its own random point,
//     all looping with the clip.  A crowd of long stems is one such clip; the same
//     stem may be a layer twice (two places, two points of its loop) and is held once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    /// One clip of a layered clip.
    struct Layer {
        std::shared_ptr<AudioClip> clip; ///< a plain clip (never itself layered)
        float gain = 1;                  ///< 0..1, times the source's volume
        float pan = 0;                   ///< -1 left .. 1 right (a stereo layer keeps its own image)
        float phase = 0;                 ///< 0..1: where in the clip it starts, added to the random start
    };

    std::string path;             ///< resource path it was loaded from
    int sampleRate = 44100;       ///< frames per second
    int channels = 1;             ///< 1 or 2
    std::vector<int16_t> samples; ///< interleaved PCM (empty for ADPCM and layered clips)
    std::vector<Layer> layers;    ///< a layered clip's layers (empty otherwise)
    uint64_t serial = 0;          ///< unique per clip (back ends cache their buffers by it)

    size_t frames() const;
    /// Length in seconds (a layered clip: its longest layer).
    float length() const;
    /// Whether there is anything to play (true after ReleaseSamples too).
    bool HasSound() const { return length() > 0; }
    /// The clip's PCM samples, interleaved: `samples`, or the ADPCM blocks decoded.
    /// Empty for a layered clip and after ReleaseSamples.
    std::vector<int16_t> Pcm() const;
    bool isAdpcm() const { return !adpcm_.empty(); }
    /// Bytes held for the sound itself (PCM or ADPCM; a layered clip: its layers').
    size_t heldBytes() const;

    /// Lets the samples go once a sound device holds its own copy of them: the clip keeps
    /// its length, rate and channels, which is all a voice needs from it after that.
    /// Called on the thread that plays the device's world; the process's clip cache hands
    /// other worlds a clip read again (see ClipCache.h).  A layered clip lets its layers' go.
    void ReleaseSamples();
    bool samplesReleased() const { return released_.load(std::memory_order_acquire); }

    /// Loads the clip at a resource path through the current world's clip cache (or
    /// uncached with no world).  Null, with one log line, when the file is missing or
    /// not a WAV file we read; an empty path gives null without a line.
    static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);
    /// Parses WAV bytes (PCM 8/16/24/32-bit, 32-bit float or IMA ADPCM; 1 or 2 channels).
    /// Null and `error` set when the data is not such a file.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, std::string* error);
    /// Reads a WAV file from disk (no cache, no log line).
    static std::shared_ptr<AudioClip> ReadFile(const std::string& file, std::string* error);
    /// Builds a layered clip from the text of a .layers file: one layer a line,
    /// "<resource path> [gain [pan [phase]]]", '#' starts a comment.  `load` gives each
    /// layer's clip (null: that layer is left out).  Null and `error` set when a line
    /// does not parse, a layer is itself layered, or no layer is left.
    static std::shared_ptr<AudioClip> FromLayers(const std::string& text,
                                                 const std::function<std::shared_ptr<AudioClip>(const std::string&)>& load,
                                                 std::string* error);

private:
    std::vector<uint8_t> adpcm_;  // the ADPCM blocks as stored in the file
    int blockAlign_ = 0;          // bytes of one ADPCM block (all channels)
    size_t adpcmFrames_ = 0;      // frames the blocks hold
    std::atomic<bool> released_{false};
    size_t releasedFrames_ = 0;
    float releasedLength_ = 0;
};

/// The folder resources are read from: $FREEKICK_RESOURCES, else the build's resource folder.
std::string AudioResourceRoot();

} // namespace eng
