#include "media/source/mpeg_audio_index.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rz::media {

namespace {

// One entry every this many frames: a seek decodes at most that many frames too many (a tenth
// of a second), and an hour at 44.1 kHz stays well inside the index's default memory cap.
constexpr int kFramesPerEntry = 4;

struct FrameHeader {
    int bytes = 0;    // the whole frame, header included
    int samples = 0;  // per channel
    int sampleRate = 0;
    uint32_t shape = 0;  // version, layer and rate bits: the same in every frame of a stream
};

// The header at `b`, or bytes 0 when it is not one (free-format frames included: their
// length is not in the header).
FrameHeader parseHeader(const uint8_t* b) {
    static constexpr int kBitrates[2][3][15] = {
        // MPEG-1: layers I, II, III, in kbit/s
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG-2 and 2.5
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const uint32_t word = uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
    const uint32_t version = (word >> 19) & 3;  // 0: 2.5, 2: 2, 3: 1
    const uint32_t layerBits = (word >> 17) & 3;
    const uint32_t bitrateIndex = (word >> 12) & 15;
    const uint32_t rateIndex = (word >> 10) & 3;
    if ((word & 0xFFE00000) != 0xFFE00000 || version == 1 || layerBits == 0 || bitrateIndex == 0 ||
        bitrateIndex == 15 || rateIndex == 3) {
        return {};
    }
    const int layer = 4 - static_cast<int>(layerBits);
    const bool mpeg1 = version == 3;
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    const int padding = static_cast<int>((word >> 9) & 1);
    FrameHeader header;
    header.sampleRate = rate;
    header.shape = word & 0xFFFE0C00;
    if (layer == 1) {
        header.samples = 384;
        header.bytes = (12 * bitrate / rate + padding) * 4;
    } else if (layer == 2 || mpeg1) {
        header.samples = 1152;
        header.bytes = 144 * bitrate / rate + padding;
    } else {
        header.samples = 576;
        header.bytes = 72 * bitrate / rate + padding;
    }
    return header;
}

// The file read forwards in large blocks, for the four bytes at each frame's start.
class HeaderReader {
public:
    explicit HeaderReader(AVIOContext* io) : io_(io), block_(kBlockBytes) {}

    // The four bytes at `position`, or null past the end or on a failed read.
    const uint8_t* at(int64_t position) {
        if (position < start_ || position + 4 > start_ + size_) {
            if (avio_seek(io_, position, SEEK_SET) < 0) {
                return nullptr;
            }
            start_ = position;
            size_ = std::max(0, avio_read(io_, block_.data(), kBlockBytes));
            if (size_ < 4) {
                return nullptr;
            }
        }
        return block_.data() + (position - start_);
    }

private:
    static constexpr int kBlockBytes = 1 << 20;
    AVIOContext* io_;
    std::vector<uint8_t> block_;
    int64_t start_ = 0;
    int size_ = 0;
};

}  // namespace

bool indexMpegAudioFrames(AVFormatContext* format, int streamIndex, int64_t upTo) {
    AVStream* stream = format->streams[streamIndex];
    const int known = avformat_index_get_entries_count(stream);
    if (std::strcmp(format->iformat->name, "mp3") != 0 || known == 0) {
        return false;
    }
    // From the last frame the demuxer read itself, whose place and time are its own.
    const AVIndexEntry* last = avformat_index_get_entry(stream, known - 1);
    if (last->timestamp > upTo) {
        return true;
    }
    int64_t position = last->pos;
    int64_t timestamp = last->timestamp;
    HeaderReader reader(format->pb);
    const uint8_t* bytes = reader.at(position);
    const FrameHeader first = bytes ? parseHeader(bytes) : FrameHeader{};
    if (first.bytes == 0) {
        return false;
    }
    const int64_t ticks = av_rescale_q(first.samples, {1, first.sampleRate}, stream->time_base);
    FrameHeader header = first;
    for (int64_t frame = 0;; ++frame) {
        if (frame % kFramesPerEntry == 0) {
            av_add_index_entry(stream, position, timestamp, 0, 0, AVINDEX_KEYFRAME);
            // An entry past the seek's target: the demuxer would read on from the last one.
            if (timestamp > upTo) {
                break;
            }
        }
        position += header.bytes;
        timestamp += ticks;
        bytes = reader.at(position);
        if (!bytes) {
            break;
        }
        header = parseHeader(bytes);
        // Past the frames: a tag at the end, or damage (the demuxer reads on from here).
        if (header.bytes == 0 || header.shape != first.shape) {
            break;
        }
    }
    return true;
}

}  // namespace rz::media
