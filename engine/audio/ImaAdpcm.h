#pragma once
// IMA ADPCM as WAV files carry it (format 0x11): the tables and the one step that
// turns a 4-bit code into the next sample.  The clip reader decodes with it and the
// sound generator encodes against it, so the two can never drift apart.
#include <algorithm>
#include <cstdint>

namespace eng::ima {

inline constexpr int kIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
inline constexpr int kStep[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118,
    130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060,
    1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484,
    7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

/// One channel's state: the last sample and the step index (0..88).
struct Channel {
    int predictor = 0, index = 0;
    /// Applies one 4-bit code; returns the new sample.
    int Decode(int code) {
        const int step = kStep[index];
        int delta = step >> 3;
        if (code & 4) delta += step;
        if (code & 2) delta += step >> 1;
        if (code & 1) delta += step >> 2;
        predictor = std::clamp(predictor + ((code & 8) ? -delta : delta), -32768, 32767);
        index = std::clamp(index + kIndex[code & 15], 0, 88);
        return predictor;
    }
    /// The code that comes nearest `sample`, applied as the decoder will apply it.
    uint8_t Encode(int sample) {
        const int step = kStep[index];
        int diff = sample - predictor;
        uint8_t code = 0;
        if (diff < 0) { code = 8; diff = -diff; }
        if (diff >= step) { code |= 4; diff -= step; }
        if (diff >= step / 2) { code |= 2; diff -= step / 2; }
        if (diff >= step / 4) code |= 1;
        Decode(code);
        return code;
    }
};

} // namespace eng::ima
