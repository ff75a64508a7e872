#include "media/source/media_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/media_fixtures.h"

namespace {

using rz::media::MediaSource;
using rz::media::PcmStore;
using rz::test::ffmpeg;
using rz::test::makeTone;
using rz::test::TempDir;

// Decoding a few seconds of fixture takes milliseconds; this only stops a hung decoder from
// hanging the test.
constexpr auto kDecodeTimeout = std::chrono::seconds(20);

bool waitUntilFinished(const PcmStore& store) {
    const auto deadline = std::chrono::steady_clock::now() + kDecodeTimeout;
    while (!store.isFinished()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<float> readAll(const PcmStore& store) {
    std::vector<float> samples(static_cast<size_t>(store.framesAvailable() * PcmStore::kChannels));
    const int64_t got = store.read(0, samples.data(), store.framesAvailable());
    samples.resize(static_cast<size_t>(got * PcmStore::kChannels));
    return samples;
}

// Whether every line of `text` is a line of the system log passing on an error of FFmpeg's: none
// of FFmpeg's own output reaches standard error as it is.
bool onlyFfmpegErrorsLogged(const std::string& text) {
    static const std::regex logged(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} rehearza\[\d+\] FFmpeg: .+)");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_match(line, logged)) {
            return false;
        }
    }
    return true;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One second of a tone in each container and codec the player takes, the video ones with a
// moving picture beside the sound.
struct FormatCase {
    const char* name;
    std::vector<std::string> codecArgs;  // after the inputs
    bool video;
    int rate;
    int channels;
    // The decoded length is exactly the source's: raw PCM, and mp3 whose encoder tag gives the
    // priming and padding. FFmpeg trims only the priming of AAC in mp4.
    bool exactLength;
    // High-resolution sound is kept and played at a lower rate (0: the file's own).
    int storedRate = 0;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class OpensEveryFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OpensEveryFormat, DecodesTheWholeSound) {
    const FormatCase& c = GetParam();
    const int stored = c.storedRate ? c.storedRate : c.rate;
    TempDir dir;
    const std::string path = dir.file(c.name);
    std::vector<std::string> args;
    if (c.video) {
        // DV allows only its own picture sizes and rates.
        const bool dv = std::string(c.name).ends_with(".dv");
        args = {"-f", "lavfi", "-i",
                dv ? "testsrc=size=720x576:rate=25:d=1" : "testsrc=size=160x120:rate=25:d=1"};
    }
    args.insert(args.end(),
                {"-f", "lavfi", "-i",
                 "sine=frequency=440:duration=1:sample_rate=" + std::to_string(c.rate)});
    args.insert(args.end(), {"-ac", std::to_string(c.channels)});
    args.insert(args.end(), c.codecArgs.begin(), c.codecArgs.end());
    args.push_back(path);
    ffmpeg(args);

    ::testing::internal::CaptureStderr();  // opening and decoding write nothing anywhere
    auto opened = MediaSource::open(path);
    ASSERT_TRUE(opened.source) << opened.error;
    EXPECT_TRUE(opened.error.empty());
    const auto& info = opened.source->info();
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.hasVideo, c.video);
    EXPECT_EQ(info.sampleRate, stored);
    EXPECT_EQ(info.sourceChannels, c.channels);
    EXPECT_EQ(info.fileBytes, static_cast<int64_t>(std::filesystem::file_size(path)));
    EXPECT_EQ(opened.source->path(), path);

    auto store = opened.source->store();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->sampleRate(), stored);
    ASSERT_TRUE(waitUntilFinished(*store));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(store->isComplete());
    if (c.exactLength) {
        EXPECT_EQ(store->framesAvailable(), stored);
    } else {
        // Containers without gapless information keep the codec's priming and padding: a
        // frame or two of the codec (up to 2048 samples for the audio codecs used here).
        EXPECT_NEAR(static_cast<double>(store->framesAvailable()), stored, 2 * 2048.0);
    }
    // lavfi's sine is at 1/8 of full scale, and ffmpeg's up-mix to more channels lowers it by
    // 3 dB: the tone is heard at one of those levels (lossy codecs overshoot a little), neither
    // silence nor noise.
    float peak = 0;
    for (const float sample : readAll(*store)) {
        peak = std::max(peak, std::abs(sample));
    }
    EXPECT_GT(peak, 0.125f / std::sqrt(2.0f) - 0.02f);
    EXPECT_LT(peak, 0.125f + 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    MediaSource, OpensEveryFormat,
    ::testing::Values(FormatCase{"tone.mp3", {}, false, 44100, 2, true},
                      FormatCase{"tone.m4a", {"-c:a", "aac"}, false, 44100, 2, false},
                      FormatCase{"lossless.m4a", {"-c:a", "alac"}, false, 44100, 2, true},
                      FormatCase{"tone.flac", {}, false, 96000, 2, true, 48000},
                      FormatCase{"hires.wav", {"-c:a", "pcm_s24le"}, false, 192000, 2, true, 48000},
                      FormatCase{"hires.aiff", {}, false, 88200, 2, true, 44100},
                      FormatCase{"tone.aiff", {}, false, 44100, 2, true},
                      FormatCase{"tone.aif", {}, false, 22050, 1, true},
                      FormatCase{"tone.aifc", {"-c:a", "pcm_f32be"}, false, 48000, 2, true},
                      FormatCase{"tone.wav", {}, false, 44100, 2, true},
                      FormatCase{"surround.wav", {}, false, 48000, 6, true},
                      FormatCase{"tone.caf", {}, false, 44100, 2, true},
                      FormatCase{"clip.mov", {"-shortest"}, true, 44100, 2, false},
                      FormatCase{"clip.mp4", {"-shortest"}, true, 48000, 2, false},
                      FormatCase{"clip.m4v", {"-shortest", "-f", "mp4"}, true, 44100, 2, false},
                      FormatCase{"clip.avi", {"-shortest"}, true, 44100, 2, false},
                      FormatCase{"clip.wmv", {"-shortest"}, true, 44100, 2, false},
                      FormatCase{"clip.dv",
                                 {"-shortest", "-pix_fmt", "yuv420p", "-c:v", "dvvideo", "-c:a",
                                  "pcm_s16le"},
                                 true,
                                 48000,
                                 2,
                                 false},
                      // The content decides, not the name.
                      FormatCase{"really-a-wav.mp3", {"-f", "wav"}, false, 44100, 2, true}),
    [](const ::testing::TestParamInfo<FormatCase>& param) {
        std::string name = param.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// Each way a path can fail to be media gives no source and a reason, quickly.
TEST(MediaSource, GivesNoSourceForWhatIsNotPlayableMedia) {
    TempDir dir;
    const std::string mp3 = dir.file("good.mp3");
    const std::string m4a = dir.file("good.m4a");
    makeTone(mp3, 440, 2);
    makeTone(m4a, 440, 2, 44100, 2, 0.5, {"-c:a", "aac"});
    const std::string mp3Bytes = readBytes(mp3);
    const std::string m4aBytes = readBytes(m4a);

    // A cut inside the first frame of sound, after the tag and the header frame: nothing
    // decodable remains.
    writeBytes(dir.file("truncated.mp3"), mp3Bytes.substr(0, 200));
    // ffmpeg writes the index of an m4a at its end: half the file has no index.
    writeBytes(dir.file("truncated.m4a"), m4aBytes.substr(0, m4aBytes.size() / 2));
    std::mt19937 random(1234);  // fixed seed: the same bytes every run
    std::string noise(64 * 1024, '\0');
    for (char& ch : noise) {
        ch = static_cast<char>(random() & 0xff);
    }
    writeBytes(dir.file("noise.mp3"), noise);
    writeBytes(dir.file("notes.txt"), "Verse 1: bars 1-16, slow down at the bridge.\n");
    writeBytes(dir.file("lyrics.mp3"), std::string(2000, 'x') + "\nla la la\n");
    // Lists that name other media are not media themselves, even when what they name plays.
    writeBytes(dir.file("playlist.mp3"),
               "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + mp3 + "\n#EXT-X-ENDLIST\n");
    writeBytes(dir.file("list.m4a"), "ffconcat version 1.0\nfile '" + mp3 + "'\n");
    writeBytes(dir.file("empty.wav"), "");
    std::filesystem::create_directory(dir.file("folder.mp3"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.mp3").c_str(), 0600), 0);
    // A protected track: the same m4a with its sound's sample entry marked as store-encrypted.
    std::string protectedBytes = m4aBytes;
    const auto entry = protectedBytes.find("mp4a");
    ASSERT_NE(entry, std::string::npos);
    protectedBytes.replace(entry, 4, "drms");
    writeBytes(dir.file("protected.m4a"), protectedBytes);

    for (const char* name :
         {"missing.mp3", "folder.mp3", "pipe.mp3", "empty.wav", "truncated.mp3", "truncated.m4a",
          "noise.mp3", "notes.txt", "lyrics.mp3", "playlist.mp3", "list.m4a", "protected.m4a"}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStderr();  // the caller logs the reason; opening only FFmpeg's
        auto pending = std::async(std::launch::async,
                                  [path = dir.file(name)] { return MediaSource::open(path); });
        // Opening gives up within about two seconds; a blocked open (of the FIFO, say) never
        // would.
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "opening did not return";
            // Release a reader blocked on the FIFO so that the test can end.
            const int writer = ::open(dir.file(name).c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
            continue;
        }
        const auto result = pending.get();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(onlyFfmpegErrorsLogged(logged)) << logged;
        EXPECT_FALSE(result.source);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(result.error.back(), '.');  // one sentence, ready for the log
    }
}

// A 16-bit ramp comes back frame for frame: the same count, each value exactly (s16 to float is
// a division by 32768), across chunk boundaries.
TEST(MediaSource, DecodedSoundIsFrameExact) {
    TempDir dir;
    constexpr int kFrames = 100000;  // three chunks and a part
    std::string raw(static_cast<size_t>(kFrames) * 4, '\0');
    auto sampleAt = [](int frame, int channel) {
        return static_cast<int16_t>(channel == 0 ? frame % 65536 - 32768 : 32767 - frame % 65536);
    };
    for (int i = 0; i < kFrames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const auto value = static_cast<uint16_t>(sampleAt(i, c));
            raw[static_cast<size_t>(i * 4 + c * 2)] = static_cast<char>(value & 0xff);
            raw[static_cast<size_t>(i * 4 + c * 2 + 1)] = static_cast<char>(value >> 8);
        }
    }
    writeBytes(dir.file("ramp.raw"), raw);
    ffmpeg({"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", dir.file("ramp.raw"), "-c:a",
            "pcm_s16le", dir.file("ramp.wav")});

    auto opened = MediaSource::open(dir.file("ramp.wav"));
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    ASSERT_TRUE(waitUntilFinished(*store));
    ASSERT_EQ(store->framesAvailable(), kFrames);
    EXPECT_EQ(store->lengthFrames(), kFrames);
    const auto samples = readAll(*store);
    int mismatches = 0;
    for (int i = 0; i < kFrames && mismatches < 5; ++i) {
        for (int c = 0; c < 2; ++c) {
            const float expected = static_cast<float>(sampleAt(i, c)) / 32768.0f;
            if (samples[static_cast<size_t>(i * 2 + c)] != expected) {
                ADD_FAILURE() << "frame " << i << " channel " << c << ": "
                              << samples[static_cast<size_t>(i * 2 + c)] << " != " << expected;
                ++mismatches;
            }
        }
    }
}

// Waits until [position, position + frames) reads back with the playhead there, as the voice
// stands it; empty when the frames never come.
std::vector<float> readAt(PcmStore& store, int64_t position, int64_t frames, int direction) {
    std::vector<float> out(static_cast<size_t>(frames * PcmStore::kChannels));
    store.setPlayhead(direction < 0 ? position + frames : position, direction);
    store.wake();
    const auto deadline = std::chrono::steady_clock::now() + kDecodeTimeout;
    while (store.read(position, out.data(), frames) != frames) {
        if (std::chrono::steady_clock::now() > deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
}

// The whole track decoded from its start by ffmpeg itself: what every run of decoding must
// agree with.
std::vector<float> decodeWhole(const TempDir& dir, const std::string& path) {
    const std::string raw = dir.file("whole.f32");
    ffmpeg({"-i", path, "-f", "f32le", "-c:a", "pcm_f32le", "-ac", "2", raw});
    const std::string bytes = readBytes(raw);
    std::vector<float> all(bytes.size() / sizeof(float));
    std::memcpy(all.data(), bytes.data(), all.size() * sizeof(float));
    return all;
}

::testing::AssertionResult sameFrames(const std::vector<float>& got,
                                      const std::vector<float>& whole, int64_t position) {
    if (got.empty()) {
        return ::testing::AssertionFailure() << "frames from " << position << " never came";
    }
    for (size_t i = 0; i < got.size(); ++i) {
        const size_t at = static_cast<size_t>(position) * PcmStore::kChannels + i;
        if (at >= whole.size() || std::abs(got[i] - whole[at]) > 1e-6f) {
            return ::testing::AssertionFailure()
                   << "frame " << position + static_cast<int64_t>(i / 2) << " differs from the "
                   << "whole decoding";
        }
    }
    return ::testing::AssertionSuccess();
}

// A run of decoding that starts at a seek, anywhere, even at the end of a track just opened,
// puts every frame where decoding the whole track from its start puts it: sample for sample, in
// the formats whose timestamps place it and in those decoded from the start again. Noise makes a
// frame's shift plain.
struct SeekCase {
    std::string name;
    std::string extension;
    std::vector<std::string> encoding;
    std::string sound = "anoisesrc=d=150:c=pink:seed=7:a=0.4";
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << c.name;
}

class SeekDecoding : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekDecoding, PutsEveryFrameWhereTheWholeDecodingDoes) {
    TempDir dir;
    const SeekCase& c = GetParam();
    const std::string path = dir.file("noise." + c.extension);
    std::vector<std::string> args{"-f", "lavfi", "-i", c.sound, "-ac", "2", "-ar", "44100"};
    args.insert(args.end(), c.encoding.begin(), c.encoding.end());
    args.push_back(path);
    ffmpeg(args);
    const std::vector<float> whole = decodeWhole(dir, path);
    const auto wholeFrames = static_cast<int64_t>(whole.size() / PcmStore::kChannels);
    ASSERT_GT(wholeFrames, 149 * 44100);

    constexpr int64_t kBlock = 20000;
    struct Read {
        int64_t at;
        int direction;
    };
    const auto readsAgree = [&](PcmStore& store, const std::vector<Read>& reads) {
        for (const Read& read : reads) {
            EXPECT_TRUE(sameFrames(readAt(store, read.at, kBlock, read.direction), whole, read.at))
                << read.at;
        }
    };
    const Read nearTheEnd{wholeFrames - 3 * 44100 + 17, +1};
    const Read middle{70 * 44100 + 333, +1};
    const Read back{40 * 44100 - 5000, -1};
    // Off the chunks' boundaries, both ways: into the middle first, then further on than that
    // seek read of the file to find its place, then back; and, opened again, near the end
    // first, then back to the middle.
    auto again = MediaSource::open(path);
    ASSERT_TRUE(again.source) << again.error;
    readsAgree(*again.source->store(), {middle, nearTheEnd, back});
    auto opened = MediaSource::open(path);
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    readsAgree(*store, {nearTheEnd, middle, back});
    // The end the decoding met is the whole track's.
    EXPECT_TRUE(readAt(*store, wholeFrames - kBlock, kBlock, +1).size() > 0);
    ASSERT_TRUE(waitUntilFinished(*store));
    EXPECT_EQ(store->lengthFrames(), wholeFrames);
}

INSTANTIATE_TEST_SUITE_P(Formats, SeekDecoding,
                         ::testing::Values(
                             // Raw mp3: a seek goes straight to its frame by the frame headers
                             // alone, at a constant or a variable bit rate.
                             SeekCase{"mp3", "mp3", {"-b:a", "128k"}},
                             SeekCase{"mp3_vbr", "mp3", {"-q:a", "2"}},
                             SeekCase{"m4a", "m4a", {"-c:a", "aac", "-b:a", "128k"}},
                             SeekCase{"flac", "flac", {}}, SeekCase{"ogg", "ogg", {}},
                             // Clicks over a tone make Vorbis switch to short blocks; Ogg
                             // stamps a page's first packet after a switch some hundred samples
                             // off, which neither the run nor a seek may follow.
                             SeekCase{"ogg_clicks",
                                      "ogg",
                                      {"-c:a", "libvorbis"},
                                      "aevalsrc='0.2*sin(2*PI*220*t)+if(lt(mod(t,0.37),0.002),"
                                      "0.8,0)':s=44100:d=150"},

                             SeekCase{"mka", "mka", {"-c:a", "pcm_s16le"}}),
                         [](const auto& param) { return param.param.name; });

// Two Ogg streams one after the other (a chained file, as streamed radio is saved), the second
// stamped from zero again: heard one after the other, as a decoding from the start hears them.
TEST(MediaSource, AChainedOggIsHeardLinkAfterLink) {
    TempDir dir;
    ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2", "-c:a", "libvorbis",
            dir.file("first.ogg")});
    ffmpeg({"-f", "lavfi", "-i", "anoisesrc=d=4:c=pink:seed=3:a=0.3", "-ac", "2", "-ar", "44100",
            "-c:a", "libvorbis", dir.file("second.ogg")});
    writeBytes(dir.file("chained.ogg"),
               readBytes(dir.file("first.ogg")) + readBytes(dir.file("second.ogg")));
    const std::vector<float> whole = decodeWhole(dir, dir.file("chained.ogg"));
    const auto wholeFrames = static_cast<int64_t>(whole.size() / PcmStore::kChannels);
    ASSERT_GT(wholeFrames, 7 * 44100 - 2048);

    auto opened = MediaSource::open(dir.file("chained.ogg"));
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    constexpr int64_t kBlock = 44100 / 2;
    for (int64_t at = 0; at + kBlock <= wholeFrames; at += kBlock) {
        ASSERT_TRUE(sameFrames(readAt(*store, at, kBlock, +1), whole, at));
    }
    ASSERT_TRUE(waitUntilFinished(*store));
    EXPECT_EQ(store->lengthFrames(), wholeFrames);
}

// However long the track, the store holds no more than its budget and nothing on disk, and
// reads back exactly wherever the playhead goes, forwards over the whole track and back.
TEST(MediaSource, ALongTrackIsHeldNearThePlayheadAndReadsBackExactly) {
    TempDir dir;
    // 200 s of 16-bit stereo: 70 MB decoded to float, past the default budget of 48 MiB.
    constexpr int64_t kFrames = 200 * 44100;
    auto sampleAt = [](int64_t frame, int channel) {
        return static_cast<int16_t>((channel == 0 ? frame : frame * 7 + 12345) % 65536 - 32768);
    };
    {
        std::string raw(static_cast<size_t>(kFrames) * 4, '\0');
        for (int64_t i = 0; i < kFrames; ++i) {
            for (int c = 0; c < 2; ++c) {
                const auto value = static_cast<uint16_t>(sampleAt(i, c));
                raw[static_cast<size_t>(i * 4 + c * 2)] = static_cast<char>(value & 0xff);
                raw[static_cast<size_t>(i * 4 + c * 2 + 1)] = static_cast<char>(value >> 8);
            }
        }
        writeBytes(dir.file("long.raw"), raw);
    }
    ffmpeg({"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", dir.file("long.raw"), "-c:a",
            "pcm_s16le", dir.file("long.wav")});
    std::filesystem::remove(dir.file("long.raw"));

    auto opened = MediaSource::open(dir.file("long.wav"));
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    constexpr int64_t kBlock = 44100;
    auto check = [&](int64_t position, int direction) {
        const std::vector<float> out = readAt(*store, position, kBlock, direction);
        if (out.empty()) {
            return ::testing::AssertionFailure() << "frames from " << position << " never came";
        }
        for (int64_t i = 0; i < kBlock; ++i) {
            for (int c = 0; c < 2; ++c) {
                const float expected = static_cast<float>(sampleAt(position + i, c)) / 32768.0f;
                if (out[static_cast<size_t>(i * 2 + c)] != expected) {
                    return ::testing::AssertionFailure() << "frame " << position + i;
                }
            }
        }
        return ::testing::AssertionSuccess();
    };
    for (int64_t position = 0; position + kBlock <= kFrames; position += kBlock) {
        ASSERT_TRUE(check(position, +1));
    }
    EXPECT_EQ(store->lengthFrames(), kFrames);
    for (int64_t position = kFrames - kBlock; position >= 0; position -= kBlock) {
        ASSERT_TRUE(check(position, -1));
    }
    EXPECT_LE(store->residentBytes(), PcmStore::Options{}.residentBudgetBytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Mono is heard in both ears at its own level, not 3 dB down.
TEST(MediaSource, MonoBecomesTwoEqualChannels) {
    TempDir dir;
    makeTone(dir.file("mono.wav"), 440, 0.5, 44100, 1, 0.5, {"-c:a", "pcm_f32le"});
    auto opened = MediaSource::open(dir.file("mono.wav"));
    ASSERT_TRUE(opened.source) << opened.error;
    EXPECT_EQ(opened.source->info().sourceChannels, 1);
    auto store = opened.source->store();
    ASSERT_TRUE(waitUntilFinished(*store));
    const auto samples = readAll(*store);
    ASSERT_EQ(samples.size(), 22050u * 2);
    float peak = 0;
    for (size_t i = 0; i < samples.size(); i += 2) {
        ASSERT_EQ(samples[i], samples[i + 1]) << "frame " << i / 2;
        peak = std::max(peak, std::abs(samples[i]));
    }
    EXPECT_NEAR(peak, 0.5, 1e-3);  // float samples pass through unchanged
}

// A film without a sound track is still a movie: a picture and no store.
TEST(MediaSource, VideoWithoutSoundHasNoStore) {
    TempDir dir;
    ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", dir.file("silent.mp4")});
    auto opened = MediaSource::open(dir.file("silent.mp4"));
    ASSERT_TRUE(opened.source) << opened.error;
    EXPECT_TRUE(opened.source->info().hasVideo);
    EXPECT_FALSE(opened.source->info().hasAudio);
    EXPECT_FALSE(opened.source->store());
    EXPECT_NEAR(opened.source->info().containerSeconds, 1.0, 0.05);  // within a frame or so
}

// Damage in the middle of a file is skipped: decoding goes on to the end, and what is lost is
// about the damaged stretch.
TEST(MediaSource, DecodingGoesOnPastDamage) {
    TempDir dir;
    makeTone(dir.file("tone.mp3"), 440, 4);
    std::string bytes = readBytes(dir.file("tone.mp3"));
    std::mt19937 random(99);  // fixed seed: the same damage every run
    const size_t from = bytes.size() * 2 / 5;
    for (size_t i = from; i < from + 4000; ++i) {  // ~0.25 s of 128 kb/s
        bytes[i] = static_cast<char>(random() & 0xff);
    }
    writeBytes(dir.file("damaged.mp3"), bytes);

    auto opened = MediaSource::open(dir.file("damaged.mp3"));
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    ASSERT_TRUE(waitUntilFinished(*store));
    // A damaged mp3 frame spoils its neighbour too (the bit reservoir): allow a second of loss.
    EXPECT_GT(store->framesAvailable(), 3 * 44100);
    EXPECT_LE(store->framesAvailable(), 4 * 44100);
}

// A song's cover picture is not a video: the file is heard, and shows no picture.
TEST(MediaSource, CoverArtIsNotVideo) {
    TempDir dir;
    makeTone(dir.file("tone.mp3"), 440, 1);
    makeTone(dir.file("tone.m4a"), 440, 1, 44100, 2, 0.5, {"-c:a", "aac"});
    ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x64:duration=0.04", "-frames:v", "1",
            dir.file("cover.png")});
    for (const char* name : {"tone.mp3", "tone.m4a"}) {
        SCOPED_TRACE(name);
        const std::string covered = dir.file(std::string("covered-") + name);
        ffmpeg({"-i", dir.file(name), "-i", dir.file("cover.png"), "-map", "0", "-map", "1", "-c:a",
                "copy", "-c:v", "png", "-disposition:v", "attached_pic", covered});
        auto opened = MediaSource::open(covered);
        ASSERT_TRUE(opened.source) << opened.error;
        EXPECT_TRUE(opened.source->info().hasAudio);
        EXPECT_FALSE(opened.source->info().hasVideo);
    }
}

// Opening returns with the first sound ready and the rest still decoding; the source's
// destructor stops the decoder at once, and the store it handed out stays readable.
TEST(MediaSource, DecodesInTheBackgroundAndStopsWhenDestroyed) {
    TempDir dir;
    // Long enough that decoding it takes far longer than opening it.
    makeTone(dir.file("long.mp3"), 440, 300, 22050, 1, 0.5, {"-b:a", "32k"});
    auto opened = MediaSource::open(dir.file("long.mp3"));
    ASSERT_TRUE(opened.source) << opened.error;
    auto store = opened.source->store();
    EXPECT_GT(store->framesAvailable(), 0);
    EXPECT_FALSE(store->isFinished());
    // The container's estimate until the decoding is done: the encoder's header counts its
    // priming and padding too, under two mp3 frames.
    EXPECT_NEAR(static_cast<double>(store->lengthFrames()), 300.0 * 22050, 2 * 1152);

    auto destroyed = std::async(std::launch::async,
                                [source = std::move(opened.source)]() mutable { source.reset(); });
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(store->isFinished());
    EXPECT_FALSE(store->isComplete());
    // All that was decoded up to the stop stays readable.
    const int64_t decoded = store->framesAvailable();
    std::vector<float> first(static_cast<size_t>(decoded) * 2);
    EXPECT_EQ(store->read(0, first.data(), decoded), decoded);
}

}  // namespace
