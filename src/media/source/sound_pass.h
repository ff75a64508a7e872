#pragma once

// A decoding of a file's sound of its own, beside the player's: the file opened again with the
// player's deadline, the audio stream the player chose, and a decoder into `sink`.

#include <memory>
#include <string>

struct AVStream;

namespace rz::media {

class AudioDecoder;
class FrameSink;
class MediaInput;

struct SoundPass {
    std::unique_ptr<AudioDecoder> decoder;  // empty when the file or its sound does not open
    MediaInput* input = nullptr;            // the decoder's, with its open deadline cleared
    const AVStream* stream = nullptr;
    std::string error;  // why not, one sentence, when there is no decoder
};

// Any thread but the audio thread.
SoundPass openSoundPass(const std::string& path, std::shared_ptr<FrameSink> sink);

}  // namespace rz::media
