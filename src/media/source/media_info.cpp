#include "media/source/media_info.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "media/common/ffmpeg_handles.h"
#include "media/source/format_summary.h"
#include "media/source/media_input.h"

namespace rz::media {

namespace {

// Reading the header, one packet, and a few near the end takes milliseconds on a real file;
// past this the file is hostile or the disk is gone.
constexpr auto kReadDeadline = std::chrono::seconds(2);

struct ItemKind {
    const char* key;  // the four-character item key, UTF-8
    // Tag names that carry it, compared without regard to case: FFmpeg's common names first,
    // then the formats' own where a demuxer leaves them as they are (ID3v2 frames, RIFF INFO
    // chunks, AIFF chunks, QuickTime "mdta" keys).
    std::initializer_list<const char*> names;
};

// In the order the items are listed: the artist before the album artist, so that the first
// item whose key holds "ART" is always the track's own artist.
const ItemKind kItemKinds[] = {
    {"\u00a9nam", {"title", "tit2", "inam", "name", "com.apple.quicktime.title"}},
    {"\u00a9ART",
     {"artist", "tpe1", "iart", "author", "auth", "com.apple.quicktime.artist",
      "com.apple.quicktime.author"}},
    {"aART", {"album_artist", "albumartist", "album artist", "tpe2"}},
    {"\u00a9alb", {"album", "talb", "iprd", "com.apple.quicktime.album"}},
    {"\u00a9wrt", {"composer", "tcom"}},
    {"\u00a9prf", {"performer"}},
    {"\u00a9grp", {"grouping", "tit1"}},
    {"\u00a9gen", {"genre", "tcon", "ignr", "com.apple.quicktime.genre"}},
    {"\u00a9day", {"date", "year", "tdrc", "tyer", "icrd", "com.apple.quicktime.creationdate"}},
    {"trkn", {"track", "tracknumber", "trck", "itrk", "iprt"}},
    {"disk", {"disc", "discnumber", "tpos"}},
    {"tmpo", {"bpm", "tbpm", "tempo"}},
    {"\u00a9cmt", {"comment", "icmt", "anno", "description", "com.apple.quicktime.comment"}},
    {"\u00a9lyr", {"lyrics", "unsyncedlyrics"}},
    {"cprt", {"copyright", "tcop", "icop", "(c) ", "com.apple.quicktime.copyright"}},
    {"\u00a9too", {"encoder", "tsse", "isft", "encoding_tool"}},
};

constexpr std::string_view kCopyrightKey = "cprt";
constexpr std::string_view kTitleKey = "\u00a9nam";

// The value of the first of `names` present in `tags`; av_dict_get compares without regard to
// case unless told otherwise. ID3v2 lyrics carry their language after the name ("lyrics-eng").
const char* findTag(const AVDictionary* tags, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (const AVDictionaryEntry* entry = av_dict_get(tags, name, nullptr, 0)) {
            return entry->value;
        }
        if (std::strcmp(name, "lyrics") == 0) {
            if (const AVDictionaryEntry* entry =
                    av_dict_get(tags, "lyrics-", nullptr, AV_DICT_IGNORE_SUFFIX)) {
                return entry->value;
            }
        }
    }
    return nullptr;
}

std::vector<QTMetadataItem> itemsOf(const AVDictionary* tags) {
    std::vector<QTMetadataItem> items;
    for (const ItemKind& kind : kItemKinds) {
        const char* value = findTag(tags, kind.names);
        if (value == nullptr) {
            continue;
        }
        std::string text = itemText(value);
        if (!text.empty()) {
            items.push_back({kind.key, std::move(text)});
        }
    }
    return items;
}

bool isPicture(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

// Tags live on the container in most formats; Ogg keeps them on the stream (Vorbis and Opus
// comments). A stream's tags are read only when the container has none of ours, so that a
// Matroska track's name never passes for the title.
std::vector<QTMetadataItem> readItems(const AVFormatContext* input) {
    std::vector<QTMetadataItem> items = itemsOf(input->metadata);
    if (!items.empty()) {
        return items;
    }
    for (const AVMediaType type : {AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_VIDEO}) {
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            const AVStream* stream = input->streams[i];
            if (stream->codecpar->codec_type == type &&
                (type == AVMEDIA_TYPE_AUDIO || isPicture(stream))) {
                return itemsOf(stream->metadata);
            }
        }
    }
    return items;
}

std::optional<std::string> itemValue(const std::vector<QTMetadataItem>& items,
                                     std::string_view key) {
    for (const QTMetadataItem& item : items) {
        if (item.key == key && item.value.find_first_not_of(" \t\r\n") != std::string::npos) {
            return item.value;
        }
    }
    return std::nullopt;
}

// Trailing tags that are not media: an ID3v1 tag (128 bytes starting "TAG") and an APEv2 tag
// (a 32-byte footer "APETAGEX" whose size field counts the items and the footer).
int64_t trailingTagBytes(AVIOContext* io, int64_t fileSize) {
    int64_t end = fileSize;
    constexpr int64_t kId3v1Bytes = 128;
    unsigned char head[8] = {};
    if (end >= kId3v1Bytes && avio_seek(io, end - kId3v1Bytes, SEEK_SET) >= 0 &&
        avio_read(io, head, 3) == 3 && std::memcmp(head, "TAG", 3) == 0) {
        end -= kId3v1Bytes;
    }
    constexpr int64_t kApeFooterBytes = 32;
    unsigned char footer[kApeFooterBytes] = {};
    if (end >= kApeFooterBytes && avio_seek(io, end - kApeFooterBytes, SEEK_SET) >= 0 &&
        avio_read(io, footer, kApeFooterBytes) == kApeFooterBytes &&
        std::memcmp(footer, "APETAGEX", 8) == 0) {
        const int64_t size = footer[12] | footer[13] << 8 | footer[14] << 16 |
                             static_cast<int64_t>(footer[15]) << 24;
        const bool hasHeader = (footer[23] & 0x80) != 0;  // flags bit 31: a header precedes
        const int64_t tagBytes = size + (hasHeader ? kApeFooterBytes : 0);
        if (tagBytes <= end) {
            end -= tagBytes;
        }
    }
    return fileSize - end;
}

// Bytes of media data. A QuickTime-family file indexes every sample when it opens, so the sum
// of their sizes is exact and costs no reading. Elsewhere the media data is the span from the
// first packet to the end of the last, less tags that trail it.
int64_t readDataSize(AVFormatContext* input, int64_t fileSize) {
    if (input->iformat != nullptr && std::strncmp(input->iformat->name, "mov,", 4) == 0) {
        int64_t total = 0;
        for (unsigned i = 0; i < input->nb_streams; ++i) {
            AVStream* stream = input->streams[i];
            const int count = avformat_index_get_entries_count(stream);
            for (int e = 0; e < count; ++e) {
                total += avformat_index_get_entry(stream, e)->size;
            }
        }
        if (total > 0) {
            return total;
        }
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        return fileSize;
    }
    // The first packet comes from what stream probing has buffered: no seek needed.
    int64_t start = -1;
    while (av_read_frame(input, packet.get()) >= 0) {
        start = packet->pos;
        av_packet_unref(packet.get());
        if (start >= 0) {
            break;
        }
    }
    if (start < 0 || start >= fileSize) {
        return fileSize;
    }
    const int64_t tagBytes = input->pb != nullptr ? trailingTagBytes(input->pb, fileSize) : 0;
    return std::max<int64_t>(0, fileSize - start - tagBytes);
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3f);
        }
        constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};  // below: overlong
        if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

}  // namespace

std::string itemText(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    std::string text;
    if (!isValidUtf8(value)) {
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                text += c;
            } else {
                text += static_cast<char>(0xc0 | byte >> 6);
                text += static_cast<char>(0x80 | (byte & 0x3f));
            }
        }
    } else {
        text = value;
    }
    if (text.size() > MediaInfo::kMaxItemBytes) {
        size_t cut = MediaInfo::kMaxItemBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
            --cut;  // text[cut] continues a character: cut before that character starts
        }
        text.resize(cut);
    }
    return text;
}

MediaInfoResult readMediaInfo(const std::string& path) {
    MediaInfoResult result;
    MediaInput::OpenResult opened =
        MediaInput::open(path, std::chrono::steady_clock::now() + kReadDeadline);
    if (!opened.input) {
        result.error = opened.error;
        return result;
    }
    AVFormatContext* input = opened.input->format();

    MediaInfo info;
    info.fileName = std::filesystem::path(path).filename().string();
    info.items = readItems(input);
    info.title = itemValue(info.items, kTitleKey);
    info.copyright = itemValue(info.items, kCopyrightKey);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        info.hasVideo = info.hasVideo || isPicture(stream);
        if (std::optional<std::string> summary = formatSummary(input, stream)) {
            info.trackFormatSummaries.push_back(std::move(*summary));
        }
    }
    info.dataSize = readDataSize(input, opened.input->fileBytes());
    result.info = std::move(info);
    return result;
}

}  // namespace rz::media
