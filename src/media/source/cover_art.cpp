/*
 * Opens the file under a deadline and returns a copy of the first attached picture that passes the
 * codec and size checks, taken straight from the packet the demuxer attached to the stream, so
 * nothing is decoded.
 */
#include "media/source/cover_art.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>

#include "media/source/media_input.h"

namespace rz::media {
namespace {

constexpr auto kReadDeadline = std::chrono::seconds(2);

}  // namespace

std::optional<CoverArt> readCoverArt(const std::string& path) {
    const MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kReadDeadline);
    if (!opened.input) {
        return std::nullopt;
    }
    const AVFormatContext* format = opened.input->format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            continue;
        }
        const AVPacket& picture = stream->attached_pic;
        const AVCodecID codec = stream->codecpar->codec_id;
        // An unsuitable picture is passed over rather than ending the search: a GIF cover followed
        // by a PNG one yields the PNG.
        if (picture.data == nullptr || picture.size <= 0 ||
            static_cast<size_t>(picture.size) > kMaxCoverBytes ||
            (codec != AV_CODEC_ID_MJPEG && codec != AV_CODEC_ID_PNG)) {
            continue;
        }
        // The bytes belong to the demuxer's packet, so they are copied while `opened` is still in
        // scope.
        return CoverArt{std::string(reinterpret_cast<const char*>(picture.data),
                                    static_cast<size_t>(picture.size)),
                        codec == AV_CODEC_ID_PNG ? "png" : "jpg"};
    }
    return std::nullopt;
}

}  // namespace rz::media
