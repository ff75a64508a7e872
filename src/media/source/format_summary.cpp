/*
 * Describes a stream in one line from its codec parameters, without reading packets or decoding.
 * formatSummary picks a builder by media type: sound and video start with the codec's name and
 * append, after commas, the properties the parameters give, while subtitles get the name alone. A
 * missing value shortens the text instead of printing a zero. Words such as "Mono" go through Qt's
 * translation on the way.
 */
#include "media/source/format_summary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <string_view>

#include <QCoreApplication>

namespace rz::media {

namespace {

// The words of a summary in the user's language; the names of codecs and units stay as they are.
std::string translated(const char* text, int n = -1) {
    // With n at -1 Qt leaves the text's count alone; from 0 up it replaces %n and selects the
    // plural form, so 6 gives "6 channels". The context has to match the one in the QT_TRANSLATE
    // markers, or the lookup falls back to the source text.
    return QCoreApplication::translate("FormatSummary", text, nullptr, n).toStdString();
}

struct CodecName {
    AVCodecID id;
    const char* name;
};

// The names musicians meet on labels and in other players; FFmpeg's own long names are
// longer ("AAC (Advanced Audio Coding)") or technical ("PCM signed 16-bit little-endian").
constexpr CodecName kCodecNames[] = {
    {AV_CODEC_ID_AAC, "AAC"},
    {AV_CODEC_ID_AAC_LATM, "AAC"},
    {AV_CODEC_ID_MP3, "MP3"},
    {AV_CODEC_ID_MP2, "MPEG Layer 2"},
    {AV_CODEC_ID_FLAC, "FLAC"},
    {AV_CODEC_ID_ALAC, "Apple Lossless"},
    {AV_CODEC_ID_VORBIS, "Vorbis"},
    {AV_CODEC_ID_OPUS, "Opus"},
    {AV_CODEC_ID_AC3, "AC-3"},
    {AV_CODEC_ID_EAC3, "E-AC-3"},
    {AV_CODEC_ID_WMAV1, "Windows Media Audio"},
    {AV_CODEC_ID_WMAV2, "Windows Media Audio"},
    {AV_CODEC_ID_H264, "H.264"},
    {AV_CODEC_ID_HEVC, "HEVC"},
    {AV_CODEC_ID_MPEG4, "MPEG-4 Video"},
    {AV_CODEC_ID_MPEG2VIDEO, "MPEG-2 Video"},
    {AV_CODEC_ID_MPEG1VIDEO, "MPEG-1 Video"},
    {AV_CODEC_ID_VP8, "VP8"},
    {AV_CODEC_ID_VP9, "VP9"},
    {AV_CODEC_ID_AV1, "AV1"},
    {AV_CODEC_ID_THEORA, "Theora"},
    {AV_CODEC_ID_MJPEG, "Motion JPEG"},
    {AV_CODEC_ID_PRORES, "Apple ProRes"},
    {AV_CODEC_ID_MOV_TEXT, "Timed Text"},
    {AV_CODEC_ID_SUBRIP, "SubRip Text"},
};

// Tries the table first, then FFmpeg's descriptor, so a codec missing from the table still gets a
// readable name.
std::string codecName(const AVCodecParameters* codec) {
    for (const CodecName& known : kCodecNames) {
        if (known.id == codec->codec_id) {
            return known.name;
        }
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
    if (descriptor == nullptr) {
        return translated(QT_TRANSLATE_NOOP("FormatSummary", "Unknown"));
    }
    // The many PCM variants (pcm_s16le, pcm_f32be) share one name here; audioSummary adds the
    // sample size that tells them apart.
    if (descriptor->type == AVMEDIA_TYPE_AUDIO &&
        std::string_view(descriptor->name).find("pcm_") == 0) {
        return "Linear PCM";
    }
    if (descriptor->long_name == nullptr) {
        return descriptor->name;
    }
    // "Windows Media Video 9 (WMV3)" -> "Windows Media Video 9"
    std::string name = descriptor->long_name;
    // A bracket at position 0 is left alone, since cutting there would leave an empty name.
    if (const size_t bracket = name.find(" ("); bracket != std::string::npos && bracket > 0) {
        name.resize(bracket);
    }
    return name;
}

std::string channelsText(const AVChannelLayout& layout) {
    switch (layout.nb_channels) {
        case 1:
            return translated(QT_TRANSLATE_NOOP("FormatSummary", "Mono"));
        case 2:
            return translated(QT_TRANSLATE_NOOP("FormatSummary", "Stereo"));
        default:
            break;
    }
    // Only a native-order layout is described by name, such as "5.1"; six channels in another
    // order are just counted.
    if (layout.order == AV_CHANNEL_ORDER_NATIVE) {
        char described[64] = {};  // the longest layout name, "7.1(wide-side)", fits
        if (av_channel_layout_describe(&layout, described, sizeof described) > 0) {
            return described;
        }
    }
    return translated(QT_TRANSLATE_N_NOOP("FormatSummary", "%n channels"), layout.nb_channels);
}

// `format` goes to snprintf as it is, so it must consume exactly one double; text past 31
// characters is cut.
std::string formatted(const char* format, double value) {
    char text[32] = {};
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string audioSummary(const AVFormatContext* input, const AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    std::string text = codecName(codec);
    if (codec->ch_layout.nb_channels > 0) {
        text += ", " + channelsText(codec->ch_layout);
    }
    if (codec->sample_rate > 0) {
        // Three decimals keep rates exact to the hertz: 44100 gives "44.100 kHz", 11025 gives
        // "11.025 kHz".
        text += ", " + formatted("%.3f kHz", codec->sample_rate / 1000.0);
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->codec_id);
    // A codec flagged both lossless and lossy, such as DTS, has modes of each kind; it counts as
    // lossy here and shows a bit rate.
    const bool lossless = descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSLESS) &&
                          !(descriptor->props & AV_CODEC_PROP_LOSSY);
    if (lossless) {
        // What a lossless track keeps is its sample size; its bit rate only says how well the
        // music compressed.
        int bits = codec->bits_per_raw_sample;
        // The raw size comes first because it is the true precision: 24-bit sound may sit in
        // 32-bit samples. The lookup by codec id answers for fixed-size codecs such as PCM and
        // gives 0 for FLAC, which leaves the container's coded size as the last resort.
        if (bits <= 0) {
            bits = av_get_bits_per_sample(codec->codec_id);
        }
        if (bits <= 0) {
            bits = codec->bits_per_coded_sample;
        }
        if (bits > 0) {
            // Integer and float PCM can have the same size, so the codec id decides the wording:
            // 32 bits reads "32-bit" or "32-bit float".
            const bool isFloat = codec->codec_id == AV_CODEC_ID_PCM_F32LE ||
                                 codec->codec_id == AV_CODEC_ID_PCM_F32BE ||
                                 codec->codec_id == AV_CODEC_ID_PCM_F64LE ||
                                 codec->codec_id == AV_CODEC_ID_PCM_F64BE;
            text +=
                ", " + (isFloat
                            ? translated(QT_TRANSLATE_N_NOOP("FormatSummary", "%n-bit float"), bits)
                            : translated(QT_TRANSLATE_N_NOOP("FormatSummary", "%n-bit"), bits));
        }
        return text;
    }
    int64_t bitRate = codec->bit_rate;
    // With several streams the file's rate would include the others, so an unknown rate is then
    // left out.
    if (bitRate <= 0 && input->nb_streams == 1) {
        bitRate = input->bit_rate;  // one stream: the file's rate is the stream's (Ogg Vorbis)
    }
    if (bitRate > 0) {
        // Adding 500 rounds to the nearest thousand: 127600 gives 128, where plain division would
        // give 127.
        text += ", " + std::to_string((bitRate + 500) / 1000) + " kbit/s";
    }
    return text;
}

std::string videoSummary(const AVStream* stream) {
    const AVCodecParameters* codec = stream->codecpar;
    std::string text = codecName(codec);
    if (codec->width > 0 && codec->height > 0) {
        text += ", " + std::to_string(codec->width) + " \u00d7 " + std::to_string(codec->height);
    }
    AVRational rate = stream->avg_frame_rate;
    // An unknown average rate is 0/0, so both parts are checked before falling back to FFmpeg's
    // estimated base rate; the check is repeated below because that may be unset too.
    if (rate.num <= 0 || rate.den <= 0) {
        rate = stream->r_frame_rate;
    }
    constexpr double kHighestRate = 1000;  // beyond this a rate is a time base, not frames
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) <= kHighestRate) {
        const double fps = av_q2d(rate);
        // Whole rates as they are ("25 fps"); NTSC-style ones to two places ("29.97 fps").
        const bool whole = std::fabs(fps - std::round(fps)) < 0.005;
        // The 0.005 tolerance matches the two printed places: 30000/1001 is 0.03 away from 30 and
        // prints "29.97 fps", while 24.998 prints "25 fps" rather than "25.00 fps".
        text += ", " + formatted(whole ? "%.0f fps" : "%.2f fps", fps);
    }
    return text;
}

}  // namespace

// `input` must be the context that holds `stream`; it is consulted only for the bit rate of a
// sound stream that states none.
std::optional<std::string> formatSummary(const AVFormatContext* input, const AVStream* stream) {
    switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            return audioSummary(input, stream);
        case AVMEDIA_TYPE_VIDEO:
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                return std::nullopt;  // cover art: a tag, not a track
            }
            return videoSummary(stream);
        case AVMEDIA_TYPE_SUBTITLE:
            return codecName(stream->codecpar);
        default:
            return std::nullopt;
    }
}

}  // namespace rz::media
