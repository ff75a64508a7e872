/*
 * Builds a decoder for a file's best audio stream in three steps, open, choose and create, each of
 * which can end the pass early with no decoder.
 */
#include "media/source/sound_pass.h"

#include <chrono>
#include <utility>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/source/audio_decoder.h"
#include "media/source/frame_sink.h"
#include "media/source/media_input.h"

namespace rz::media {
namespace {

// As long as the player gives itself to open the file.
constexpr std::chrono::milliseconds kOpenDeadline{2000};

}  // namespace

SoundPass openSoundPass(const std::string& path, std::shared_ptr<FrameSink> sink) {
    MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kOpenDeadline);
    SoundPass pass;
    if (!opened.input) {
        pass.error = opened.error;
        return pass;
    }
    // The stream the player chose, by the same choice.
    const int index =
        av_find_best_stream(opened.input->format(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        pass.error = "The file has no sound.";
        return pass;
    }
    // Taken before the move below empties `opened.input`; both pointers are borrowed and last only
    // as long as the decoder that owns the input.
    pass.input = opened.input.get();
    pass.stream = opened.input->format()->streams[index];
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), index, std::move(sink));
    if (!created.decoder) {
        // Not `pass`, whose input and stream pointers are already set and would reach the caller
        // without a decoder to keep them alive.
        return {nullptr, nullptr, nullptr, created.error};
    }
    pass.decoder = std::move(created.decoder);
    // The deadline is a fixed moment, so it must go before decoding that runs past it.
    pass.input->clearDeadline();
    return pass;
}

}  // namespace rz::media
