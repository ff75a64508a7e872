#include "media/source/media_source.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "media/source/audio_decoder.h"
#include "media/source/media_input.h"
#include "media/source/pcm_store.h"

namespace rz::media {

namespace {

// Opening, probing and decoding the first block all give up after this: the user is waiting on
// it, and a file that takes longer is broken or not a local file.
constexpr std::chrono::milliseconds kOpenDeadline{2000};
// The sample rates sound is recorded at lie well inside these (telephone sound is 8000, the
// fastest audio interfaces record 768000). A header stating a rate outside them is damaged: the
// clock and the stretchers count in the file's samples and cannot run at it.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;
// A film's header and its index of pictures agree to within a frame or two; a header that claims
// this much more than the pictures the file holds is damaged, or the file was cut short.
constexpr double kClaimSlackSeconds = 0.5;
// The stretchers cost in proportion to the rate they run at, and above this one a track at 96 kHz
// or more would need a whole core or more; what lies above half of it is inaudible.
constexpr int kMaxStoreRate = 48000;
// How often the decoder looks at the playhead when everything wanted is decoded: the lead is
// seconds long, so this only has to be often enough to keep it topped up.
constexpr std::chrono::milliseconds kIdleLook{250};
constexpr int kDecodeNiceness = 10;

// The rate a source is stored and played at: its own, or for a high-resolution file the
// nearest fraction of it in whole halves (88.2 kHz as 44.1, 192 kHz as 48), else the cap.
int storeRateFor(int sourceRate) {
    int rate = sourceRate;
    while (rate > kMaxStoreRate && rate % 2 == 0 && rate / 2 >= 44100) {
        rate /= 2;
    }
    return std::min(rate, kMaxStoreRate);
}

constexpr uint32_t fourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}

// Sample entries of encrypted tracks: the store's protected sound and video ('drms', 'drmi'),
// and common encryption ('enca', 'encv'). FFmpeg would happily "decode" some of them to noise.
bool isProtected(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const uint32_t tag = stream->codecpar->codec_tag;
        if (tag == fourCc('d', 'r', 'm', 's') || tag == fourCc('d', 'r', 'm', 'i') ||
            tag == fourCc('e', 'n', 'c', 'a') || tag == fourCc('e', 'n', 'c', 'v')) {
            return true;
        }
        if (av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr)) {
            return true;
        }
    }
    return false;
}

// The first picture stream that is really a moving picture, not the cover art of a song.
AVStream* realVideo(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            stream->codecpar->codec_id != AV_CODEC_ID_NONE &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return stream;
        }
    }
    return nullptr;
}

// How long the pictures of a film last by its index, where the container indexes every one of
// them (a QuickTime movie does): to the first picture the file does not hold when it was cut
// short, else to the end of the last. Nothing when there is no such index.
std::optional<double> indexedPictureSeconds(AVStream* stream, int64_t fileBytes) {
    const int count = avformat_index_get_entries_count(stream);
    const AVRational rate = stream->avg_frame_rate;
    const AVRational base = stream->time_base;
    if (count == 0 || count != stream->nb_frames || rate.num <= 0 || rate.den <= 0 ||
        base.num <= 0 || base.den <= 0) {
        return std::nullopt;
    }
    int64_t last = INT64_MIN;
    int64_t firstMissing = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        // Compared without a sum: a damaged index may put a picture anywhere in 64 bits.
        if (entry->pos >= 0 && entry->size >= 0 && entry->pos <= fileBytes - entry->size) {
            last = std::max(last, entry->timestamp);
        } else {
            firstMissing = std::min(firstMissing, entry->timestamp);
        }
    }
    // In double from here: a damaged index's times may be anywhere in 64 bits too.
    const double start =
        stream->start_time != AV_NOPTS_VALUE ? static_cast<double>(stream->start_time) : 0;
    double end = start;
    if (firstMissing != INT64_MAX) {
        end = static_cast<double>(firstMissing);
    } else if (last != INT64_MIN) {
        // The index holds decoding times: pictures shown out of that order end later.
        const double frame = av_q2d(av_inv_q(rate)) / av_q2d(base);
        end = static_cast<double>(last) + (1 + stream->codecpar->video_delay) * frame;
    }
    return std::max(0.0, (end - start) * av_q2d(base));
}

StreamInfo describe(const AVFormatContext* format, int audioStream, int sampleRate,
                    int64_t fileBytes) {
    StreamInfo info;
    AVStream* video = realVideo(format);
    info.hasVideo = video != nullptr;
    info.fileBytes = fileBytes;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        info.containerSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    }
    if (audioStream < 0) {
        // Without sound the pictures are the length: a header may claim more than the index
        // lists (a damaged one, days more), and a file cut short holds less. Never more than
        // the header claims.
        if (const auto indexed = video ? indexedPictureSeconds(video, fileBytes) : std::nullopt;
            indexed && (*indexed == 0 || *indexed < info.containerSeconds - kClaimSlackSeconds)) {
            info.containerSeconds = *indexed;
            info.hasVideo = *indexed > 0;
        }
        return info;
    }
    const AVStream* stream = format->streams[audioStream];
    info.hasAudio = true;
    info.sampleRate = sampleRate;
    info.sourceChannels = stream->codecpar->ch_layout.nb_channels;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        info.containerFrames = av_rescale_q(stream->duration, stream->time_base, {1, sampleRate});
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        info.containerFrames = av_rescale(format->duration, sampleRate, AV_TIME_BASE);
    }
    if (info.containerSeconds == 0 && info.containerFrames > 0) {
        info.containerSeconds = static_cast<double>(info.containerFrames) / sampleRate;
    }
    return info;
}

// Why the first block of sound did not come, one sentence.
std::string firstBlockError(AudioDecoder::Step step) {
    switch (step) {
        case AudioDecoder::Step::kProtected:
            return "The file is protected and cannot be played.";
        case AudioDecoder::Step::kStopped:
            return "The file took too long to open.";
        case AudioDecoder::Step::kStoreFull:
            return "There is no room to hold the file's decoded sound.";
        case AudioDecoder::Step::kEnd:
        case AudioDecoder::Step::kFailed:
        case AudioDecoder::Step::kMore:
            break;
    }
    return "The file's sound cannot be decoded.";
}

}  // namespace

struct MediaSource::Impl {
    std::string path;
    StreamInfo info;
    std::shared_ptr<PcmStore> store;
    std::unique_ptr<AudioDecoder> decoder;
    std::thread thread;

    // The decoder thread: whatever the store wants, wherever that is, until the file fails or
    // the destructor stops it. With nothing wanted it looks at the playhead a few times a
    // second, or at once when woken (a seek, a start).
    void decodeWanted() {
        pthread_setname_np(pthread_self(), "rz-decode");
        // Below the audio and GUI threads: it decodes ahead of need, a hundred times as fast as
        // the sound plays. On Linux a thread's niceness is its own.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kDecodeNiceness);
        for (;;) {
            const int64_t wanted = store->nextWanted();
            if (decoder->input().interrupted()) {
                store->finish(false);
                return;
            }
            if (wanted < 0) {
                if (!decoder->indexWholeStream()) {
                    store->waitForWork(kIdleLook);
                }
                continue;
            }
            const int64_t next = decoder->nextPosition();
            if (next < 0 || wanted / PcmStore::kChunkFrames != next / PcmStore::kChunkFrames) {
                decoder->seek(wanted);
            }
            const AudioDecoder::Step step = decoder->step();
            if (step == AudioDecoder::Step::kEnd) {
                // A run that reaches the end knows the length; one that found nothing there
                // started past it, and the end is where decoding got to.
                if (decoder->wroteInRun()) {
                    store->finish(decoder->nextPosition(), true);
                } else {
                    store->finish(store->framesAvailable(), false);
                }
            } else if (step != AudioDecoder::Step::kMore &&
                       step != AudioDecoder::Step::kStoreFull) {
                store->finish(false);
                return;
            }
        }
    }
};

MediaSource::OpenResult MediaSource::open(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + kOpenDeadline;
    MediaInput::OpenResult opened = MediaInput::open(path, deadline);
    if (!opened.input) {
        return {nullptr, opened.error};
    }
    AVFormatContext* format = opened.input->format();
    if (isProtected(format)) {
        return {nullptr, "The file is protected and cannot be played."};
    }
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    const int audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioStream < 0) {
        impl->info = describe(format, -1, 0, opened.input->fileBytes());
        if (!impl->info.hasVideo) {
            return {nullptr, "The file holds no sound and no picture."};
        }
        return {std::make_unique<MediaSource>(Key{}, std::move(impl)), {}};
    }

    const int sampleRate = format->streams[audioStream]->codecpar->sample_rate;
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
        return {nullptr, "The file's sound has an implausible sample rate (" +
                             std::to_string(sampleRate) + " Hz)."};
    }
    const int storeRate = storeRateFor(sampleRate);
    impl->info = describe(format, audioStream, storeRate, opened.input->fileBytes());
    impl->store = std::make_shared<PcmStore>(
        PcmStore::Options{.sampleRate = storeRate, .expectedFrames = impl->info.containerFrames});
    AudioDecoder::CreateResult created =
        AudioDecoder::create(std::move(opened.input), audioStream, impl->store);
    if (!created.decoder) {
        return {nullptr, created.error};
    }
    impl->decoder = std::move(created.decoder);

    // The first block is decoded here: a file that probes well but does not decode (garbage
    // behind a valid-looking header, a cut-off file) must give no source.
    AudioDecoder::Step step = AudioDecoder::Step::kMore;
    while (step == AudioDecoder::Step::kMore && impl->store->framesAvailable() == 0) {
        step = impl->decoder->step();
    }
    if (impl->store->framesAvailable() == 0 || step == AudioDecoder::Step::kProtected) {
        return {nullptr, firstBlockError(step)};
    }
    impl->decoder->input().clearDeadline();
    if (step == AudioDecoder::Step::kMore) {
        impl->thread = std::thread([raw = impl.get()] { raw->decodeWanted(); });
    } else {
        impl->store->finish(step == AudioDecoder::Step::kEnd);
    }
    return {std::make_unique<MediaSource>(Key{}, std::move(impl)), {}};
}

MediaSource::MediaSource(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaSource::~MediaSource() {
    if (impl_->thread.joinable()) {
        impl_->decoder->input().requestStop();
        impl_->store->wake();
        impl_->thread.join();
    }
}

const std::string& MediaSource::path() const {
    return impl_->path;
}

const StreamInfo& MediaSource::info() const {
    return impl_->info;
}

std::shared_ptr<PcmStore> MediaSource::store() const {
    return impl_->store;
}

}  // namespace rz::media
