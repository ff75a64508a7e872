// The capture chain recording what SDL's disk driver reads from a file of a known tone, checked
// by decoding the movie again with ffmpeg.

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/capture/capture_device.h"
#include "media/capture/capture_movie_file_output.h"
#include "media/capture/capture_session.h"
#include "support/media_fixtures.h"

using rz::media::QTCaptureDevice;
using rz::media::QTCaptureDeviceInput;
using rz::media::QTCaptureMovieFileOutput;
using rz::media::QTCaptureSession;
using rz::media::QTMediaTypeSound;
using rz::media::QTTime;

extern char** environ;

namespace {

constexpr int kRate = 48000;  // the capture chain's rate
constexpr double kToneHz = 440;
constexpr double kToneLevel = 0.5;  // peak, of full scale
// AAC needs one 1024-frame packet of priming before the first sound; a fragmented movie has no
// edit list to hide it, so the recorded sound starts that much into the file.
constexpr int64_t kPriming = 1024;

const std::string kRecordTool = std::string(REHEARZA_BINARY_DIR) + "/tools/rehearza-record";

double seconds(QTTime time) {
    return static_cast<double>(time.timeValue) / time.timeScale;
}

// Where the tone is in decoded sound: its first and last frame above a tenth of its level.
struct ToneSpan {
    int64_t first = -1;
    int64_t last = -1;
    double hz = 0;
    double rms = 0;
    int64_t frames() const { return last - first + 1; }
};

ToneSpan findTone(const std::vector<float>& mono) {
    ToneSpan span;
    for (size_t i = 0; i < mono.size(); ++i) {
        if (std::abs(mono[i]) > kToneLevel / 10) {
            span.last = static_cast<int64_t>(i);
            if (span.first < 0) {
                span.first = span.last;
            }
        }
    }
    if (span.first < 0) {
        return span;
    }
    // Pitch and level from inside the tone: the encoder rings for a few milliseconds where
    // the tone starts or stops abruptly.
    constexpr int64_t kEdge = kRate / 100;
    const int64_t from = span.first + kEdge;
    const int64_t to = span.last - kEdge;
    if (to <= from) {
        return span;
    }
    int crossings = 0;
    double power = 0;
    for (int64_t i = from + 1; i <= to; ++i) {
        crossings += (mono[i - 1] < 0) != (mono[i] < 0);
        power += mono[i] * mono[i];
    }
    span.hz = crossings / 2.0 / (static_cast<double>(to - from) / kRate);
    span.rms = std::sqrt(power / static_cast<double>(to - from));
    return span;
}

class CaptureTest : public ::testing::Test {
protected:
    // SDL's disk driver as the sound input, reading `toneSeconds` of the tone (stereo floats at
    // the chain's rate) and then silence, at the pace of a real device.
    void useToneInput(double toneSeconds) {
        const std::string tone = dir_.file("input.f32");
        rz::test::makeTone(tone, kToneHz, toneSeconds, kRate, 2, kToneLevel, {"-f", "f32le"});
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILEIN", tone.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIODELAY");  // the driver's own delay keeps real time
    }

    // The chain as the recorders build it; false when a step fails.
    bool buildChain(std::string* error) {
        session_ = std::make_unique<QTCaptureSession>();
        device_ = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
        output_ = std::make_shared<QTCaptureMovieFileOutput>();
        return device_->open(error) &&
               session_->addInput(std::make_shared<QTCaptureDeviceInput>(device_), error) &&
               session_->addOutput(output_, error);
    }

    std::vector<float> decodeLeft(const std::string& movie) {
        const std::string raw = dir_.file("decoded.f32");
        // The left channel as it is (a downmix would change the level).
        rz::test::ffmpeg({"-i", movie, "-af", "pan=mono|c0=FL", "-f", "f32le", "-ar",
                          std::to_string(kRate), raw});
        return rz::test::readFloats(raw);
    }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    rz::test::TempDir dir_;
    std::unique_ptr<QTCaptureSession> session_;
    std::shared_ptr<QTCaptureDevice> device_;
    std::shared_ptr<QTCaptureMovieFileOutput> output_;
};

TEST_F(CaptureTest, RecordsTheInputToneSampleForSampleThenItsSilence) {
    useToneInput(1.5);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    const std::string movie = dir_.file("take.mov");
    // Recording before the session runs, so the file holds everything the device reads.
    ASSERT_TRUE(output_->recordToOutputFileURL(movie, &error)) << error;
    session_->startRunning();
    ASSERT_TRUE(session_->isRunning());
    EXPECT_TRUE(output_->isRecording());
    EXPECT_EQ(output_->outputFileURL(), movie);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(output_->recordToOutputFileURL(std::nullopt, &error)) << error;
    EXPECT_FALSE(output_->isRecording());
    EXPECT_EQ(output_->outputFileURL(), std::nullopt);
    EXPECT_EQ(output_->recordingError(), "");
    // The disk driver paces itself by the wall clock with a whole-millisecond delay a buffer
    // and the machine is shared with parallel tests: the length follows the 2.5 s roughly.
    EXPECT_NEAR(seconds(output_->recordedDuration()), 2.5, 0.4);
    EXPECT_EQ(output_->recordedFileSize(), static_cast<int64_t>(std::filesystem::file_size(movie)));

    const std::vector<float> sound = decodeLeft(movie);
    const ToneSpan tone = findTone(sound);
    // The tone comes right after the priming (a few frames of the encoder's ramp either way).
    EXPECT_NEAR(tone.first, kPriming, 16);
    // 1.5 s exactly: no frame lost or doubled between the device and the file (the encoder
    // smears the tone's hard edges over a few frames).
    EXPECT_NEAR(tone.frames(), 72000, 32);
    EXPECT_NEAR(tone.hz, kToneHz, 1.0);
    // A sine's RMS is peak/sqrt(2); AAC at this rate keeps a pure tone's level within 2 %.
    EXPECT_NEAR(tone.rms, kToneLevel / std::sqrt(2.0), 0.01);
    // The decoded length is the length reported, less what the decoder drops at the end.
    EXPECT_NEAR(static_cast<double>(sound.size()),
                static_cast<double>(output_->recordedDuration().timeValue), 2 * kPriming);
}

TEST_F(CaptureTest, StoppingTheSessionFinishesTheFileAndTheNextTakeStartsFresh) {
    useToneInput(30);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    session_->startRunning();
    const std::string first = dir_.file("first.mov");
    const std::string second = dir_.file("second.mov");
    ASSERT_TRUE(output_->recordToOutputFileURL(first, &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    session_->stopRunning();
    EXPECT_FALSE(session_->isRunning());
    EXPECT_FALSE(output_->isRecording());
    EXPECT_NEAR(static_cast<double>(decodeLeft(first).size()) / kRate, 1.5, 0.4);

    // Sound captured between the takes (none here, the device is paused) and the ring's old
    // contents must not reach the second file; the session starts again for it.
    session_->startRunning();
    ASSERT_TRUE(session_->isRunning());
    ASSERT_TRUE(output_->recordToOutputFileURL(second, &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(output_->recordToOutputFileURL(std::nullopt, &error)) << error;
    const std::vector<float> sound = decodeLeft(second);
    EXPECT_NEAR(static_cast<double>(sound.size()) / kRate, 1.0, 0.4);
    const ToneSpan tone = findTone(sound);
    EXPECT_NEAR(tone.hz, kToneHz, 1.0);
    // The tone runs through the whole take: the device kept reading where it paused.
    EXPECT_LT(tone.first, 2 * kPriming);
    EXPECT_GT(tone.last, static_cast<int64_t>(sound.size()) - 2 * kPriming);
}

// rehearza-record with the tone as its input and `prefix` before it (a shell command that
// ends in exec); returns its process id.
pid_t startRecorder(const std::string& movie, const std::string& prefix = "") {
    const std::string command = prefix + "exec '" + kRecordTool + "' '" + movie + "' --seconds 60";
    std::vector<char*> argv = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                               const_cast<char*>(command.c_str()), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Waits for `pid` to end, at most `timeout`; its exit status, or -1 when killed or late.
int waitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "the recorder did not end in time";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CaptureTest, ALostDeviceEndsTheRecordingWithWhatItCaptured) {
    useToneInput(30);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    session_->startRunning();
    const std::string movie = dir_.file("lost.mov");
    ASSERT_TRUE(output_->recordToOutputFileURL(movie, &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    device_->close();  // as when it is unplugged: no more sound comes
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_->isRecording() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(output_->isRecording());
    EXPECT_FALSE(session_->isRunning());
    EXPECT_EQ(output_->recordingError(), "The sound input device was lost.");
    EXPECT_FALSE(output_->recordToOutputFileURL(std::nullopt, &error));
    EXPECT_EQ(error, "The sound input device was lost.");
    EXPECT_EQ(output_->recordingError(), "The sound input device was lost.");
    // Everything up to the loss, the last part-second too, since the file was finished.
    const std::vector<float> sound = decodeLeft(movie);
    EXPECT_NEAR(static_cast<double>(sound.size()) / kRate, 1.5, 0.4);
    EXPECT_NEAR(findTone(sound).hz, kToneHz, 1.0);
}

TEST_F(CaptureTest, AFolderDeletedDuringTheTakeIsReportedNotRecorded) {
    useToneInput(30);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    const std::string folder = dir_.file("takes");
    std::filesystem::create_directory(folder);
    const std::string movie = folder + "/take.mov";
    ASSERT_TRUE(output_->recordToOutputFileURL(movie, &error)) << error;
    session_->startRunning();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seconds(output_->recordedDuration()) < 0.3 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(seconds(output_->recordedDuration()), 0.3);
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(output_->recordToOutputFileURL(std::nullopt, &error));
    EXPECT_EQ(error, "The recording's file \"" + movie +
                         "\" is no longer there: its folder was moved or deleted during the take.");
    EXPECT_EQ(output_->recordingError(), error);
    EXPECT_EQ(output_->finishedFileURL(), std::nullopt);
}

// Moved, the folder takes the open file with it: the take is whole where it went, and the
// output says where that is.
TEST_F(CaptureTest, AFolderMovedDuringTheTakeTakesTheWholeFileWithIt) {
    useToneInput(30);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    const std::string folder = dir_.file("takes");
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(output_->recordToOutputFileURL(folder + "/take.mov", &error)) << error;
    session_->startRunning();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seconds(output_->recordedDuration()) < 1.2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::rename(folder, dir_.file("moved"));
    EXPECT_TRUE(output_->recordToOutputFileURL(std::nullopt, &error)) << error;
    const std::string movie = dir_.file("moved") + "/take.mov";
    EXPECT_EQ(output_->finishedFileURL(), std::optional(movie));
    EXPECT_EQ(output_->recordingError(), "");
    // Finished, not cut at its last whole second: everything up to the stop, give or take
    // the AAC encoder's priming and its last packet's padding (a few thousand frames).
    EXPECT_NEAR(static_cast<double>(decodeLeft(movie).size()) / kRate,
                seconds(output_->recordedDuration()), 0.1);
}

TEST_F(CaptureTest, AKilledRecordingKeepsAllButItsLastSecond) {
    useToneInput(60);
    const std::string movie = dir_.file("killed.mov");
    const pid_t recorder = startRecorder(movie);
    ASSERT_GT(recorder, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    ::kill(recorder, SIGKILL);
    waitFor(recorder, std::chrono::seconds(10));

    const std::vector<float> sound = decodeLeft(movie);
    // Fragments are synced every second of sound: of the 5 s, at most the last second (and
    // the start-up of the process) is missing.
    EXPECT_GE(static_cast<double>(sound.size()) / kRate, 4.0);
    EXPECT_LE(static_cast<double>(sound.size()) / kRate, 5.0);
    const ToneSpan tone = findTone(sound);
    EXPECT_NEAR(tone.hz, kToneHz, 1.0);
    EXPECT_GE(static_cast<double>(tone.frames()) / kRate, 4.0 - 2.0 * kPriming / kRate);
}

TEST_F(CaptureTest, AKillBeforeTheFirstSecondLeavesNoMovieUnderTheName) {
    useToneInput(60);
    const std::string movie = dir_.file("early.mov");
    const std::string hidden = dir_.file(".early.mov.recording");
    const pid_t recorder = startRecorder(movie);
    ASSERT_GT(recorder, 0);
    // Killed as soon as its take is begun: a second of sound is far from whole yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(hidden) && !std::filesystem::exists(movie) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(recorder, SIGKILL);
    waitFor(recorder, std::chrono::seconds(10));
    // Either nothing under the name or a take that plays: never a header with no sound in it.
    if (std::filesystem::exists(movie)) {
        EXPECT_GE(static_cast<double>(decodeLeft(movie).size()) / kRate, 0.9);
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(hidden));

    // The next take of the name clears the leftover once it is clearly abandoned.
    const timespec aMinuteAgo[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, hidden.c_str(), aMinuteAgo, 0), 0);
    const std::string command = "exec '" + kRecordTool + "' '" + movie + "' --seconds 1.5";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(hidden));
    EXPECT_NEAR(static_cast<double>(decodeLeft(movie).size()) / kRate, 1.5, 0.4);
}

TEST_F(CaptureTest, CtrlCFinishesTheRecordingWithAllItHeard) {
    useToneInput(60);
    const std::string movie = dir_.file("interrupted.mov");
    const pid_t recorder = startRecorder(movie);
    ASSERT_GT(recorder, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // As a terminal's Ctrl+C: the recorder, not SDL, takes the signal and finishes the file.
    ::kill(recorder, SIGINT);
    EXPECT_EQ(waitFor(recorder, std::chrono::seconds(10)), 0);

    const std::vector<float> sound = decodeLeft(movie);
    // Finished, not cut: the last part-second is there too.
    EXPECT_GE(static_cast<double>(sound.size()) / kRate, 1.5);
    EXPECT_LE(static_cast<double>(sound.size()) / kRate, 2.5);
    EXPECT_NEAR(findTone(sound).hz, kToneHz, 1.0);
}

TEST_F(CaptureTest, AFullDiskEndsTheRecordingWithAReadableFileAndItsReason) {
    useToneInput(60);
    const std::string movie = dir_.file("full.mov");
    // A file-size limit of 48 kB stands in for a full disk (about two seconds of the tone);
    // the recorder gets EFBIG from write() instead of the signal.
    constexpr int kLimitBlocks = 96;  // ulimit -f counts 512-byte blocks
    const std::string log = dir_.file("recorder.log");
    const pid_t recorder =
        startRecorder(movie, "trap '' XFSZ; ulimit -f " + std::to_string(kLimitBlocks) +
                                 "; exec 2>'" + log + "'; ");
    ASSERT_GT(recorder, 0);
    // It fills the limit within a few seconds and ends by itself with status 1, saying why.
    EXPECT_EQ(waitFor(recorder, std::chrono::seconds(30)), 1);
    std::ifstream logFile(log);
    const std::string said(std::istreambuf_iterator<char>(logFile), {});
    EXPECT_NE(said.find("Writing \"" + movie + "\" failed: File too large."), std::string::npos)
        << said;

    EXPECT_LE(std::filesystem::file_size(movie), kLimitBlocks * 512u);
    const std::vector<float> sound = decodeLeft(movie);
    EXPECT_GE(static_cast<double>(sound.size()) / kRate, 1.0);
    EXPECT_NEAR(findTone(sound).hz, kToneHz, 1.0);
}

TEST_F(CaptureTest, WithoutAnInputDeviceOpeningFailsWithTheReasonAndNothingRuns) {
    struct Case {
        const char* driver;
        const char* inputFile;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {"no-such-driver", nullptr, "not available"},         // no sound system at all
        {"disk", "/nonexistent/input.f32", "Couldn't open"},  // a driver whose input is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.inputFile) {
            ::setenv("SDL_DISKAUDIOFILEIN", c.inputFile, 1);
        }
        std::string error;
        EXPECT_FALSE(buildChain(&error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(device_->isOpen());

        // The rest of the chain refuses to go on without it, each step saying why.
        EXPECT_FALSE(session_->addInput(std::make_shared<QTCaptureDeviceInput>(device_), &error));
        EXPECT_EQ(error, "The sound input device is not open.");
        session_->startRunning();
        EXPECT_FALSE(session_->isRunning());
        ASSERT_TRUE(session_->addOutput(output_, &error)) << error;
        EXPECT_FALSE(output_->recordToOutputFileURL(dir_.file("none.mov"), &error));
        EXPECT_EQ(error, "The movie-file output is not connected to a sound input.");
        EXPECT_FALSE(std::filesystem::exists(dir_.file("none.mov")));
    }
}

TEST_F(CaptureTest, ABadDestinationFailsAtTheStartAndLeavesNothingBehind) {
    useToneInput(30);
    std::string error;
    ASSERT_TRUE(buildChain(&error)) << error;
    session_->startRunning();
    std::ofstream(dir_.file("existing.mov")) << "an earlier take";
    std::ofstream(dir_.file("plain-file")) << "not a folder";
    std::filesystem::create_directory(dir_.file("locked"));
    ::chmod(dir_.file("locked").c_str(), 0500);

    struct Case {
        std::string path;
        std::string reason;  // part of the error
    };
    std::vector<Case> cases = {
        {dir_.file("missing/take.mov"),
         "the folder \"" + dir_.file("missing") + "\" does not exist"},
        {dir_.file("plain-file/take.mov"), "is not a folder"},
        {dir_.file("existing.mov"), "a file of that name exists already"},
        {"", "No file was given"},
    };
    // Permissions do not hold for root.
    if (::geteuid() != 0) {
        cases.push_back({dir_.file("locked/take.mov"), "cannot be written"});
    }
    const std::vector<std::string> before = folderEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(output_->recordToOutputFileURL(c.path, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(output_->isRecording());
    }
    EXPECT_EQ(folderEntries(), before);
    std::ifstream existing(dir_.file("existing.mov"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(existing), {}), "an earlier take");

    // The output is as good as before.
    ASSERT_TRUE(output_->recordToOutputFileURL(dir_.file("good.mov"), &error)) << error;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(output_->recordToOutputFileURL(std::nullopt, &error)) << error;
    EXPECT_NEAR(findTone(decodeLeft(dir_.file("good.mov"))).hz, kToneHz, 1.0);
    ::chmod(dir_.file("locked").c_str(), 0700);
}

TEST(CaptureChain, ConnectsOneInputToOneOutputAndRefusesTheRest) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // its capture gives silence
    EXPECT_EQ(QTCaptureDevice::defaultInputDeviceWithMediaType("vide"), nullptr);
    auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
    std::string error;
    ASSERT_TRUE(device->open(&error)) << error;
    EXPECT_TRUE(device->open(&error));  // open already: nothing changes
    QTCaptureSession session;
    EXPECT_FALSE(session.addInput(nullptr, &error));
    ASSERT_TRUE(session.addInput(std::make_shared<QTCaptureDeviceInput>(device), &error));
    EXPECT_FALSE(session.addInput(std::make_shared<QTCaptureDeviceInput>(device), &error));
    EXPECT_EQ(error, "The session captures from an input already.");

    auto output = std::make_shared<QTCaptureMovieFileOutput>();
    EXPECT_FALSE(session.addOutput(nullptr, &error));
    ASSERT_TRUE(session.addOutput(output, &error));
    EXPECT_FALSE(session.addOutput(std::make_shared<QTCaptureMovieFileOutput>(), &error));
    EXPECT_EQ(error, "The session records to an output already.");
    {
        QTCaptureSession other;
        EXPECT_FALSE(other.addOutput(output, &error));
        EXPECT_EQ(error, "The output belongs to another session.");
    }
    session.startRunning();
    EXPECT_TRUE(session.isRunning());
    // A closed device stops the session from running; starting again does not bring it back.
    device->close();
    EXPECT_FALSE(session.isRunning());
    session.startRunning();
    EXPECT_FALSE(session.isRunning());
}

// The playback output holds SDL's audio subsystem the same counted way: neither may end it for
// the other, whichever comes first.
TEST(CaptureChain, SharesSdlAudioWithTheOtherUsersOfIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);  // the output first
        auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
        ASSERT_TRUE(device->open(&error)) << error;
        device->close();
        device->close();  // a second close gives nothing back twice
        EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    }
    {
        auto device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
        ASSERT_TRUE(device->open(&error)) << error;  // the device first
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        device.reset();
        EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    }
}

}  // namespace
