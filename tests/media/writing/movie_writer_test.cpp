// Writing a movie: real fixture files made by ffmpeg, written by the real writer, and the
// written files measured by decoding them again with ffmpeg and inspecting them with ffprobe.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/writing/movie_writer.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

using rz::media::QTMovie;

namespace {

namespace fs = std::filesystem;
using rz::test::StereoSound;

constexpr int kRate = 44100;

std::unique_ptr<QTMovie> open(const std::string& path) {
    std::string error;
    auto movie = QTMovie::movieWithFile(path, &error);
    EXPECT_TRUE(movie) << path << ": " << error;
    return movie;
}

// The written file decoded again by ffmpeg, as a player would hear it.
StereoSound decode(const rz::test::TempDir& dir, const std::string& path) {
    const std::string raw = dir.file("decoded.raw");
    rz::test::ffmpeg(
        {"-i", path, "-vn", "-ac", "2", "-ar", std::to_string(kRate), "-f", "f32le", raw});
    return rz::test::readDiskAudio(raw, kRate);
}

std::string probe(const std::string& path, const std::string& entries,
                  const std::string& streams = "a:0") {
    const rz::test::ToolResult result =
        rz::test::runTool({"ffprobe", "-v", "error", "-select_streams", streams, "-show_entries",
                           entries, "-of", "default=nw=1:nk=1", path});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string text = result.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The preferred rate of a QuickTime movie header (mvhd): a 16.16 fixed-point number after
// version, flags, two dates, the time scale and the duration.
double movieHeaderRate(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t at = bytes.find("mvhd");
    if (at == std::string::npos) {
        return -1;
    }
    const bool wide = bytes[at + 4] == 1;  // version 1 has 64-bit dates and duration
    const size_t rate = at + 4 + 4 + (wide ? 28 : 16);
    uint32_t fixed = 0;
    for (int i = 0; i < 4; ++i) {
        fixed = (fixed << 8) | static_cast<unsigned char>(bytes[rate + static_cast<size_t>(i)]);
    }
    return fixed / 65536.0;
}

bool write(QTMovie& movie, const std::string& path, std::string* error) {
    return movie.writeToFile(path, true, error);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(MovieWriterTest, SpeedAndPitchAreInTheWrittenSound) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 2.0);
    struct Case {
        float rate;
        float cents;
        double hz;
        double seconds;
    };
    const Case cases[] = {
        {0.5F, 0.0F, 440.0, 4.0},
        {1.0F, 1200.0F, 880.0, 2.0},
        {0.5F, -1200.0F, 220.0, 4.0},
        {1.5F, 0.0F, 440.0, 2.0 / 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", " << c.cents << " cents");
        auto movie = open(source);
        ASSERT_TRUE(movie);
        movie->setPreferredRate(c.rate);
        movie->setPitchCents(c.cents);
        const std::string out = dir.file("out.m4a");
        std::string error;
        ASSERT_TRUE(write(*movie, out, &error)) << error;
        const StereoSound sound = decode(dir, out);
        // AAC adds its priming and a padded last frame: a few thousand samples either way.
        EXPECT_NEAR(sound.seconds(), c.seconds, 0.06);
        const size_t middle = sound.frames() / 2;
        const std::vector<float> steady = sound.slice(0, middle - kRate / 4, kRate / 2);
        // Half a second of a steady tone: the crossing count gives a fraction of a cent.
        EXPECT_NEAR(rz::test::centsBetween(c.hz, rz::test::frequencyHz(steady, kRate)), 0.0, 1.0);
    }
}

TEST(MovieWriterTest, ANegativeRateWritesTheTrackReversed) {
    rz::test::TempDir dir;
    // A rising sweep, 300 Hz to 1500 Hz over 2 s: reversed it falls, and only the reversed
    // source correlates with it.
    const std::string source = dir.file("sweep.wav");
    rz::test::ffmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*(300*t+300*t*t))|0.5*sin(2*PI*(300*t+300*t*t)):s="
                      "44100:d=2",
                      source});
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(-1.0F);
    const std::string out = dir.file("reversed.wav");
    std::string error;
    ASSERT_TRUE(write(*movie, out, &error)) << error;
    const StereoSound written = decode(dir, out);
    const StereoSound original = decode(dir, source);
    EXPECT_NEAR(written.seconds(), original.seconds(), 0.01);
    const std::vector<float> reversed(original.left.rbegin(), original.left.rend());
    const size_t at = kRate / 2;
    const std::vector<float> heard = written.slice(0, at, kRate / 2);
    const std::vector<float> expected(reversed.begin() + long(at),
                                      reversed.begin() + long(at + kRate / 2));
    // The stretcher at ratio 1 is not bit-exact: allow a lag of 10 ms.
    EXPECT_GT(rz::test::bestLag(expected, heard, kRate / 100).correlation, 0.9);
    const std::vector<float> forwards = original.slice(0, at, kRate / 2);
    EXPECT_LT(rz::test::bestLag(forwards, heard, kRate / 100).correlation, 0.3);
}

TEST(MovieWriterTest, BalanceGainAndToneAreWritten) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 1.0);
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setBalance(-1.0F);
    movie->setVolume(0.5F);
    const std::string out = dir.file("left.wav");
    std::string error;
    ASSERT_TRUE(write(*movie, out, &error)) << error;
    const StereoSound sound = decode(dir, out);
    const StereoSound original = decode(dir, source);
    EXPECT_EQ(rz::test::rmsDb(sound.right), rz::test::kSilenceDb);
    // Half the volume is -6 dB; 16-bit PCM and the stretcher's edges move it a little.
    const size_t mid = kRate / 4;
    EXPECT_NEAR(rz::test::rmsDb(sound.slice(0, mid, kRate / 2)) -
                    rz::test::rmsDb(original.slice(0, mid, kRate / 2)),
                -6.02, 0.2);

    // The treble shelf at its top (+12 dB above 4 kHz) lifts a 10 kHz tone by about 12 dB.
    const std::string high = dir.file("high.wav");
    rz::test::makeTone(high, 10000, 1.0, kRate, 2, 0.1);
    auto bright = open(high);
    ASSERT_TRUE(bright);
    ASSERT_TRUE(bright->setBassAndTreble(128, 256));
    const std::string brightOut = dir.file("bright.wav");
    ASSERT_TRUE(write(*bright, brightOut, &error)) << error;
    const double lift = rz::test::rmsDb(decode(dir, brightOut).slice(0, mid, kRate / 2)) -
                        rz::test::rmsDb(decode(dir, high).slice(0, mid, kRate / 2));
    EXPECT_NEAR(lift, 12.0, 1.0);  // a shelf is within a dB of its gain an octave past its corner
}

TEST(MovieWriterTest, EachExtensionGivesItsContainerAndCodec) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 1.0, kRate, 2, 0.5, {"-metadata", "title=Lesson One"});
    struct Case {
        const char* name;
        const char* container;  // ffprobe's format_name
        const char* codec;
    };
    const Case cases[] = {
        {"a.mov", "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
        {"a.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
        {"a.m4v", "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
        {"a.m4a", "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
        {"a.wav", "wav", "pcm_s16le"},
        {"a.aif", "aiff", "pcm_s16be"},
        {"a.AIFF", "aiff", "pcm_s16be"},
        {"a.caf", "caf", "pcm_s16be"},
        {"a.mp3", "mp3", "mp3"},
        {"a.avi", "avi", "mp3"},
        {"noextension", "mov,mp4,m4a,3gp,3g2,mj2", "aac"},
    };
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(0.75F);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(c.name);
        std::string error;
        ASSERT_TRUE(write(*movie, out, &error)) << error;
        EXPECT_EQ(probe(out, "format=format_name"), c.container);
        EXPECT_EQ(probe(out, "stream=codec_name"), c.codec);
        if (std::string(c.container).rfind("mov", 0) == 0) {
            // The speed is in the sound: the file itself plays at normal rate.
            EXPECT_EQ(movieHeaderRate(out), 1.0);
        }
        EXPECT_NEAR(std::stod(probe(out, "format=duration")), 1.0 / 0.75, 0.1);
        if (std::string(c.container) != "caf") {  // CAF keeps no tags that FFmpeg writes
            EXPECT_EQ(probe(out, "format_tags=title"), "Lesson One");
        }
    }
    std::vector<std::string> names = namesIn(dir.path());
    EXPECT_EQ(names.size(), std::size(cases) + 1) << "a temporary file was left behind";
}

TEST(MovieWriterTest, VideoIsRetimedWithItsFramesInOrder) {
    rz::test::TempDir dir;
    // 2 s of 25 frames a second, every frame different, with a tone beside it.
    const std::string source = dir.file("clip.mp4");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                      "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264",
                      "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", source});
    for (const char* name : {"slow.mov", "slow.avi"}) {
        SCOPED_TRACE(name);
        auto movie = open(source);
        ASSERT_TRUE(movie);
        movie->setPreferredRate(0.5F);
        const std::string out = dir.file(name);
        std::string error;
        ASSERT_TRUE(write(*movie, out, &error)) << error;
        EXPECT_EQ(probe(out, "stream=codec_name", "v:0"), "h264");
        // The same 50 frames, each lasting twice as long.
        const rz::test::ToolResult frames = rz::test::runTool(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
             "stream=nb_read_frames", "-of", "default=nw=1:nk=1", out});
        EXPECT_EQ(frames.output, "50\n");
        const rz::test::ToolResult times =
            rz::test::runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                               "frame=best_effort_timestamp_time", "-of", "csv=p=0", out});
        ASSERT_EQ(times.exitCode, 0) << times.output;
        std::istringstream lines(times.output);
        std::vector<double> pts;
        for (std::string line; std::getline(lines, line);) {
            // AVI keeps no presentation times: ffprobe cannot place the last B-frames ("N/A").
            if (!line.empty() && line.rfind("N/A", 0) != 0) {
                pts.push_back(std::stod(line));
            }
        }
        ASSERT_GE(pts.size(), 48U) << times.output;
        EXPECT_EQ(probe(out, "stream=avg_frame_rate", "v:0"), "25/2");
        for (size_t i = 1; i < pts.size(); ++i) {
            // 25 frames a second at half speed: one every 80 ms, in order.
            EXPECT_NEAR(pts[i] - pts[i - 1], 0.08, 0.002) << "frame " << i;
        }
        EXPECT_NEAR(pts.back() - pts.front(), double(pts.size() - 1) * 0.08, 0.01);
        // The pictures themselves are the source's, in the source's order: frame 30 of the
        // written file is frame 30 of the source.
        const auto frameAt = [&](const std::string& path, int index) {
            const std::string raw = dir.file("frame.gray");
            rz::test::ffmpeg({"-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                              "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", raw});
            std::ifstream in(raw, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        };
        EXPECT_EQ(frameAt(out, 30), frameAt(source, 30));
        EXPECT_NE(frameAt(out, 30), frameAt(source, 31));
        // The sound lasts as long as the pictures.
        EXPECT_NEAR(decode(dir, out).seconds(), 4.0, 0.1);  // the encoder's priming and padding
    }
}

// Mean absolute difference of two grey pictures of one size.
double pictureDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) {
        return 255.0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sum +=
            std::abs(int(static_cast<unsigned char>(a[i])) - int(static_cast<unsigned char>(b[i])));
    }
    return sum / double(a.size());
}

TEST(MovieWriterTest, VideoAContainerCannotCarryIsEncodedAgain) {
    rz::test::TempDir dir;
    // DV as cameras record it: QuickTime and AVI carry it as it is, MPEG-4 does not.
    const std::string source = dir.file("clip.dv");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1", "-f", "lavfi",
                      "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "dvvideo",
                      "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac", "2", "-shortest", source});
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(0.5F);
    struct Case {
        const char* name;
        const char* codec;
    };
    for (const Case& c : {Case{"clip.mp4", "h264"}, Case{"clip.m4v", "h264"},
                          Case{"clip.mov", "dvvideo"}, Case{"clip.avi", "dvvideo"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(write(*movie, dir.file(c.name), &error)) << error;
        EXPECT_EQ(probe(dir.file(c.name), "stream=codec_name", "v:0"), c.codec);
        // The same 25 pictures at half speed, beside the sound.
        const rz::test::ToolResult frames = rz::test::runTool(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
             "stream=nb_read_frames", "-of", "default=nw=1:nk=1", dir.file(c.name)});
        EXPECT_EQ(frames.output, "25\n");
        EXPECT_NEAR(std::stod(probe(dir.file(c.name), "format=duration", "v:0")), 2.0, 0.1);
    }
}

TEST(MovieWriterTest, ReversedVideoIsEncodedLastFrameFirst) {
    rz::test::TempDir dir;
    const std::string source = dir.file("clip.mp4");
    // 12-frame groups so that the reversal crosses several key frames.
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                      "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264",
                      "-g", "12", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", source});
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(-0.5F);
    const std::string out = dir.file("back.mov");
    std::string error;
    ASSERT_TRUE(write(*movie, out, &error)) << error;
    const rz::test::ToolResult frames = rz::test::runTool(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
         "stream=nb_read_frames", "-of", "default=nw=1:nk=1", out});
    EXPECT_EQ(frames.output, "50\n");
    EXPECT_EQ(probe(out, "stream=avg_frame_rate", "v:0"), "25/2");
    const auto frameAt = [&](const std::string& path, int index) {
        const std::string raw = dir.file("frame.gray");
        rz::test::ffmpeg({"-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                          "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", raw});
        std::ifstream in(raw, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    for (const int k : {0, 5, 20, 37, 49}) {
        SCOPED_TRACE(k);
        const std::string written = frameAt(out, k);
        // Encoded again, so alike rather than equal: far closer to its mirror frame than to
        // the frames beside that one.
        const double same = pictureDifference(written, frameAt(source, 49 - k));
        EXPECT_LT(same, 3.0);
        const int neighbour = 49 - k >= 3 ? 49 - k - 3 : 49 - k + 3;
        EXPECT_LT(same * 2, pictureDifference(written, frameAt(source, neighbour)));
    }
    EXPECT_NEAR(decode(dir, out).seconds(), 4.0, 0.1);
}

TEST(MovieWriterTest, BadDestinationsGiveAReasonAndLeaveNothing) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 0.5);
    auto movie = open(source);
    ASSERT_TRUE(movie);
    std::string error;

    EXPECT_FALSE(write(*movie, dir.file("song.xyz"), &error));
    EXPECT_NE(error.find("\".xyz\""), std::string::npos) << error;
    EXPECT_NE(error.find(".mov"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.file("song.xyz")));

    EXPECT_FALSE(write(*movie, dir.file("missing/song.mov"), &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;

    // A folder that cannot be written (root may write anywhere, so it cannot be tested so).
    if (::geteuid() != 0) {
        const std::string locked = dir.file("locked");
        fs::create_directory(locked);
        ::chmod(locked.c_str(), 0555);
        EXPECT_FALSE(write(*movie, locked + "/song.mov", &error));
        EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
        EXPECT_TRUE(namesIn(locked).empty());
        ::chmod(locked.c_str(), 0755);
    }

    // A failure after the render (the name is taken by a folder) leaves the folder as it was;
    // an earlier file of the name is replaced only by a complete movie.
    fs::create_directory(dir.file("taken.mov"));
    EXPECT_FALSE(write(*movie, dir.file("taken.mov"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir.file("taken.mov")));

    const std::string earlier = dir.file("earlier.mov");
    std::ofstream(earlier) << "an earlier export";
    const std::string before = "an earlier export";
    EXPECT_TRUE(write(*movie, earlier, &error)) << error;
    EXPECT_GT(fs::file_size(earlier), before.size());

    std::vector<std::string> names = namesIn(dir.path());
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"earlier.mov", "locked", "taken.mov", "tone.wav"};
    if (::geteuid() == 0) {
        EXPECT_EQ(names.size(), 3U);
    } else {
        EXPECT_EQ(names, expected) << "a temporary file was left behind";
    }
}

TEST(MovieWriterTest, OnlyARegularFileOrALinkToOneIsReplaced) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 0.5);
    auto movie = open(source);
    ASSERT_TRUE(movie);
    std::string error;

    // A device, a pipe or a link to one of them keeps its kind; the write fails and says why.
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, dir.file("to-pipe.wav"));
    fs::create_symlink(dir.file("nothing.wav"), dir.file("dangling.wav"));
    for (const char* name : {"pipe.wav", "to-pipe.wav", "dangling.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(write(*movie, dir.file(name), &error));
        EXPECT_NE(error.find("is not a regular file, so the movie cannot replace it"),
                  std::string::npos)
            << error;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(dir.file("to-pipe.wav")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.wav")));
    EXPECT_FALSE(fs::exists(dir.file("nothing.wav")));

    // A link to a regular file writes through: the file gets the movie, the link stays a link.
    fs::create_directory(dir.file("takes"));
    const std::string earlier = dir.file("takes/earlier.wav");
    std::ofstream(earlier) << "an earlier export";
    fs::create_symlink(earlier, dir.file("latest.wav"));
    ASSERT_TRUE(write(*movie, dir.file("latest.wav"), &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.file("latest.wav")));
    EXPECT_NEAR(decode(dir, dir.file("latest.wav")).seconds(), 0.5, 0.01);
    EXPECT_EQ(namesIn(dir.file("takes")), std::vector<std::string>{"earlier.wav"});
}

TEST(MovieWriterTest, TemporariesLeftByKilledExportsAreRemovedAndNothingElse) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 0.5);
    auto movie = open(source);
    ASSERT_TRUE(movie);
    const auto make = [&dir](const std::string& name, int age) {
        std::ofstream(dir.file(name)) << "part of a movie";
        rz::test::makeOlder(dir.file(name), age);
    };
    constexpr int kHourOld = 3600;
    make(".0123456789abcdef.out.mp4", kHourOld);    // a killed export's
    make(".fedcba9876543210.out.mp4", 0);           // one that is running now
    make(".0123456789abcdef.other.mp4", kHourOld);  // another name's
    make(".0123456789ABCDEF.out.mp4", kHourOld);    // not of the pattern
    make(".0123456789abcde.out.mp4", kHourOld);
    make("0123456789abcdef.out.mp4", kHourOld);
    fs::create_symlink(dir.file("tone.wav"), dir.file(".1111111111111111.out.mp4"));
    rz::test::makeOlder(dir.file(".1111111111111111.out.mp4"), kHourOld);
    const bool root = ::geteuid() == 0;
    if (root) {  // only root can give a file away
        make(".2222222222222222.out.mp4", kHourOld);
        ASSERT_EQ(::chown(dir.file(".2222222222222222.out.mp4").c_str(), 65534, 65534), 0);
    }
    std::string error;
    ASSERT_TRUE(write(*movie, dir.file("out.mp4"), &error)) << error;
    std::vector<std::string> names = namesIn(dir.path());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {".0123456789ABCDEF.out.mp4",
                                         ".0123456789abcde.out.mp4",
                                         ".0123456789abcdef.other.mp4",
                                         ".1111111111111111.out.mp4",
                                         ".fedcba9876543210.out.mp4",
                                         "0123456789abcdef.out.mp4",
                                         "out.mp4",
                                         "tone.wav"};
    if (root) {
        expected.push_back(".2222222222222222.out.mp4");
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(names, expected);
}

TEST(MovieWriterTest, AFolderRenamedDuringTheExportGetsTheMovieAndNoLeftover) {
    rz::test::TempDir dir;
    const std::string source = dir.file("long.wav");
    rz::test::makeTone(source, 440, 30.0);
    fs::create_directory(dir.file("takes"));
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(0.5F);  // stretched, so that the export still runs at the rename
    auto writer = movie->startWriting(dir.file("takes/out.m4a"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (writer->progress() <= 0.0 && !writer->isFinished() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fs::rename(dir.file("takes"), dir.file("renamed"));
    std::string error;
    EXPECT_TRUE(writer->wait(&error)) << error;
    EXPECT_EQ(namesIn(dir.file("renamed")), std::vector<std::string>{"out.m4a"});
    EXPECT_NEAR(decode(dir, dir.file("renamed/out.m4a")).seconds(), 60.0, 0.06);  // AAC padding
}

// A file cut short, as by a copy still running or a disk that lost it during the export: its
// index promises sound that its bytes no longer hold. Writing it fails and says so, rather than
// passing off the part there is as the whole track.
TEST(MovieWriterTest, ASourceCutShortFailsTheExportAndLeavesNoFile) {
    rz::test::TempDir dir;
    const std::string whole = dir.file("whole.mp4");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=10", "-f",
                      "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-c:v",
                      "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-movflags",
                      "+faststart", whole});
    const std::string wholeSound = dir.file("whole.m4a");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10",
                      "-c:a", "aac", "-movflags", "+faststart", wholeSound});
    for (const std::string& source : {whole, wholeSound}) {
        const std::string kept = source + ".kept";
        fs::copy_file(source, kept);
        for (const char* name : {"out.mov", "out.wav", "out.m4a"}) {
            SCOPED_TRACE(source + " to " + name);
            fs::copy_file(kept, source, fs::copy_options::overwrite_existing);
            auto movie = open(source);
            ASSERT_TRUE(movie);
            // Opened whole, then half of it goes before the export reads it.
            fs::resize_file(source, fs::file_size(source) / 2);
            std::string error;
            const std::string out = dir.file(name);
            EXPECT_FALSE(write(*movie, out, &error));
            EXPECT_NE(error.find("ends before"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(out));
        }
    }
    for (const std::string& name : namesIn(dir.path())) {
        EXPECT_NE(name[0], '.') << "a temporary was left behind: " << name;
    }
}

TEST(MovieWriterTest, DamageInsideTheSoundFailsTheExport) {
    rz::test::TempDir dir;
    const std::string source = dir.file("damaged.mp3");
    rz::test::makeTone(source, 440, 10.0);
    // Two frames' worth of noise halfway through: the decoder refuses what it cannot parse and
    // goes on after it.
    std::string bytes;
    {
        std::ifstream in(source, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 800; ++i) {
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;
    auto movie = open(source);
    ASSERT_TRUE(movie);
    std::string error;
    EXPECT_FALSE(write(*movie, dir.file("out.wav"), &error));
    EXPECT_EQ(error, "The track's sound is damaged partway, so it cannot be written whole.");
    EXPECT_FALSE(fs::exists(dir.file("out.wav")));
}

TEST(MovieWriterTest, ACancelledWriteLeavesTheEarlierFile) {
    rz::test::TempDir dir;
    const std::string source = dir.file("long.wav");
    rz::test::makeTone(source, 440, 20.0);
    const std::string out = dir.file("out.mov");
    std::ofstream(out) << "earlier";
    auto movie = open(source);
    ASSERT_TRUE(movie);
    auto writer = movie->startWriting(out);
    writer->cancel();
    std::string error;
    EXPECT_FALSE(writer->wait(&error));
    EXPECT_EQ(error, "Cancelled.");
    std::ifstream in(out);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "earlier");
    EXPECT_EQ(namesIn(dir.path()).size(), 2U);
}

// The threads of this process with a given name.
int threadsNamed(const std::string& name) {
    int count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        count += text == name ? 1 : 0;
    }
    return count;
}

TEST(MovieWriterTest, ACancelDuringTheStretchStopsEveryWorker) {
    rz::test::TempDir dir;
    const std::string source = dir.file("long.wav");
    // A minute: many pieces, several of them stretching at once.
    rz::test::makeTone(source, 440, 60.0);
    auto movie = open(source);
    ASSERT_TRUE(movie);
    movie->setPreferredRate(0.75F);
    auto writer = movie->startWriting(dir.file("out.mov"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (writer->progress() < 0.02 && !writer->isFinished() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(writer->isFinished());
    EXPECT_GT(threadsNamed("rz-stretch"), 0);
    writer->cancel();
    std::string error;
    EXPECT_FALSE(writer->wait(&error));
    EXPECT_EQ(error, "Cancelled.");
    EXPECT_EQ(threadsNamed("rz-stretch"), 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"long.wav"});
}

}  // namespace
