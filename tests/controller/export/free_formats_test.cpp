// FLAC, Ogg Vorbis and Opus files as a user has them: opened through the open panel's road,
// heard at SDL's disk device, and exported to the file the save panel proposes.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "media/sound/audio_output.h"
#include "support/disk_device.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load
constexpr double kToneHz = 440.0;
constexpr double kToneSeconds = 2.0;

class FreeFormats : public rz::test::InterfaceTest {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }
    void SetUp() override {
        start();
        ASSERT_TRUE(QDir().mkpath(desktop()));
    }
    QString desktop() const { return home_.path() + QStringLiteral("/Desktop"); }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> FreeFormats::device_;

TEST_F(FreeFormats, PlayAndExportAsSoundAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> codec;
        const char* proposed;
    };
    const Case cases[] = {
        {"tone.flac", {"-c:a", "flac"}, "tone.m4a"},
        {"tone.ogg", {"-c:a", "libvorbis"}, "tone.m4a"},
        {"tone.OPUS", {"-c:a", "libopus", "-f", "opus"}, "tone.m4a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string source = device_->file(k.name);
        rz::test::makeTone(source, kToneHz, kToneSeconds, 48000, 2, 0.5, k.codec);
        c().openFiles({QString::fromStdString(source)});
        ASSERT_EQ(c().trackArray.value(0), QString::fromStdString(source));
        ASSERT_NE(c().qtMovie, nullptr);
        // Sound alone shows the icon of other sound, as an mp3 does.
        EXPECT_EQ(c().objectValueForTableColumn(c().playList, QStringLiteral("IBicon"), 0)
                      .value<QIcon>()
                      .cacheKey(),
                  c().trackIcon.cacheKey());

        // Heard: half a second from the middle of the track is the tone. It is taken once the
        // position moves, which a loaded machine's first decoding may hold back.
        c().playList->selectRow(0);
        c().playForward(nullptr);
        ASSERT_TRUE(c().isPlaying);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return c().qtMovie->timeValue() > c().qtMovie->timeScale() / 5; }, kDeadlineMs));
        const size_t from = device_->written();
        const size_t half = size_t(deviceRate()) / 2;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return device_->written() >= from + half; }, kDeadlineMs));
        const rz::test::StereoSound heard = device_->captured(deviceRate(), from, half);
        EXPECT_NEAR(rz::test::frequencyHz(heard.left, deviceRate()), kToneHz, 0.5);
        EXPECT_GT(rz::test::rmsDb(heard.left), -20.0);
        c().pause(nullptr);

        // Exported to the proposed name: the same tone, as long as the track at normal speed.
        const QString target = desktop() + QLatin1Char('/') + QLatin1String(k.proposed);
        rz::test::answerModal<QFileDialog>([&](QFileDialog* panel) {
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QLatin1String(k.proposed));
            field->setText(target);
            QMetaObject::invokeMethod(panel, "accept");
        });
        c().exportMovie(nullptr);
        ASSERT_TRUE(QFile::exists(target));
        const std::string raw = device_->file(std::string(k.name) + ".raw");
        rz::test::ffmpeg(
            {"-i", target.toStdString(), "-ac", "2", "-ar", "44100", "-f", "f32le", raw});
        const rz::test::StereoSound written = rz::test::readDiskAudio(raw, 44100);
        EXPECT_NEAR(written.seconds(), kToneSeconds, 0.1);
        const std::vector<float> middle = written.slice(0, written.frames() / 2 - 11025, 22050);
        EXPECT_NEAR(rz::test::centsBetween(kToneHz, rz::test::frequencyHz(middle, 44100)), 0.0,
                    1.0);
        QFile::remove(target);
    }
}

}  // namespace
