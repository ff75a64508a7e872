// Films in every container the player opens, exported from the window to the name the save
// panel proposes: each written file holds all of its pictures and its sound, as ffprobe reads
// them, whatever codec the film came in.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

constexpr int kPollMs = 10;  // an alert is answered as soon as it shows

class FilmExport : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        ASSERT_TRUE(QDir().mkpath(desktop()));
    }
    QString desktop() const { return home_.path() + QStringLiteral("/Desktop"); }
};

std::string probed(const std::string& path, const std::string& stream, const std::string& entries) {
    const rz::test::ToolResult result =
        rz::test::runTool({"ffprobe", "-v", "error", "-select_streams", stream, "-count_frames",
                           "-show_entries", entries, "-of", "default=nw=1:nk=1", path});
    std::string text = result.exitCode == 0 ? result.output : "ffprobe failed: " + result.output;
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TEST_F(FilmExport, EveryContainerExportsUnderTheProposedName) {
    struct Case {
        const char* name;
        std::vector<std::string> codec;
        const char* proposed;
        const char* written;  // the picture's codec in the written file
    };
    const Case cases[] = {
        {"h264.mp4", {"-c:v", "libx264"}, "h264.mov", "h264"},
        {"h264.m4v", {"-c:v", "libx264", "-f", "mp4"}, "h264.mov", "h264"},
        {"mpeg4.mov", {"-c:v", "mpeg4"}, "mpeg4.mov", "mpeg4"},
        {"mpeg4.avi", {"-c:v", "mpeg4"}, "mpeg4.avi", "mpeg4"},
        {"camera.dv",
         {"-s", "720x576", "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-ar", "48000"},
         "camera.mov",
         "dvvideo"},
        {"wmv2.wmv", {"-c:v", "wmv2"}, "wmv2.mov", "h264"},
        {"vp8.webm", {"-c:v", "libvpx"}, "vp8.mov", "h264"},
        {"vp9.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime"}, "vp9.mov", "h264"},
        {"h264.mkv", {"-c:v", "libx264"}, "h264.mov", "h264"},
        {"vp9.mkv", {"-c:v", "libvpx-vp9", "-deadline", "realtime"}, "vp9.mov", "h264"},
        {"theora.ogg", {"-c:v", "libtheora", "-c:a", "libvorbis"}, "theora.mov", "h264"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string source = home_.path().toStdString() + "/" + k.name;
        // A second of 25 pictures, each different, with a tone beside them.
        std::vector<std::string> args{
            "-f",       "lavfi", "-i",       "testsrc=size=320x240:rate=25:d=1",
            "-f",       "lavfi", "-i",       "sine=frequency=440:duration=1",
            "-ac",      "2",     "-pix_fmt", "yuv420p",
            "-shortest"};
        args.insert(args.end(), k.codec.begin(), k.codec.end());
        args.push_back(source);
        rz::test::ffmpeg(args);
        c().openFiles({QString::fromStdString(source)});
        ASSERT_NE(c().qtMovie, nullptr);
        ASSERT_TRUE(c().qtMovie->hasVideo());

        const QString target = desktop() + QLatin1Char('/') + QLatin1String(k.proposed);
        rz::test::answerModal<QFileDialog>([&](QFileDialog* panel) {
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QLatin1String(k.proposed));
            field->setText(target);
            QMetaObject::invokeMethod(panel, "accept");
        });
        // A refusal shows an alert: none may come.
        QTimer refusals;
        QObject::connect(&refusals, &QTimer::timeout, [] {
            if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "refused: " << alert->informativeText().toStdString();
                alert->close();
            }
        });
        refusals.start(kPollMs);
        c().exportMovie(nullptr);
        refusals.stop();
        const std::string out = target.toStdString();
        ASSERT_TRUE(QFile::exists(target));
        EXPECT_EQ(probed(out, "v:0", "stream=codec_name,nb_read_frames"),
                  std::string(k.written) + "\n25");
        EXPECT_EQ(probed(out, "a:0", "stream=channels"), "2");
        const double seconds = std::stod(probed(out, "a:0", "format=duration"));
        EXPECT_NEAR(seconds, 1.0, 0.1);  // a frame of the encoder's priming and padding
        // Every picture decodes without a complaint.
        EXPECT_EQ(rz::test::runTool({"ffmpeg", "-v", "error", "-i", out, "-f", "null", "-"}).output,
                  "");
        QFile::remove(target);
    }
}

}  // namespace
