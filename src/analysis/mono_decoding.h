#pragma once

// A track's sound decoded again for analysis, beside the player's own decoding: the audio
// stream the player chooses, mixed down to mono at the rate the analysis asks for, handed on a
// block at a time so that an hour of sound is never held whole.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace rz::analysis {

struct MonoDecoding {
    // Called on the decoding thread with each block, in order; the blocks join without gaps.
    std::function<void(const float* samples, std::size_t count)> take;
    // How far through the track the decoding is, from 0 to 1 (by the length the file states,
    // so only a guide); called now and then.
    std::function<void(double done)> progress;
    // Set from any thread to stop at the next packet.
    const std::atomic<bool>* cancel = nullptr;
};

struct MonoDecodingResult {
    bool decoded = false;    // the whole sound was handed on
    bool cancelled = false;  // stopped by `cancel`
    std::string error;       // why not, one sentence, when neither
    std::size_t samples = 0;
};

// Any thread but the audio thread; blocks until the file is decoded, fails or is cancelled.
MonoDecodingResult decodeMono(const std::string& path, int sampleRate, const MonoDecoding& how);

}  // namespace rz::analysis
