// The practice view in the real window, offscreen: a drag on the waveform sets A and B and the
// loop plays that passage (heard at SDL's disk device), the panel's visibility and height come
// back after a restart, and the window with loops and markers is pictured for the documentation.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include "media/peaks/peaks.h"
#include "media/sound/audio_output.h"
#include "support/disk_device.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"
#include "ui/images.h"
#include "view/practice_view.h"
#include "view/practice_window.h"
#include "view/waveform_lane.h"

namespace {

using rz::media::QTMakeTime;
using rz::media::QTTime;

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load
// Each second of the steps fixture has its own pitch, so the sound tells which second plays.
constexpr double kStepHz[] = {300, 500, 700, 900};

class WaveformWindow : public rz::test::InterfaceTest {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override { start(); }

    static std::string fixture(const std::string& name) { return device_->file(name); }
    // Four seconds, one pitch a second.
    static void makeSteps(const std::string& path) {
        std::vector<std::string> argv{"sox"};
        for (int i = 0; i < 4; ++i) {
            const std::string step = fixture("step" + std::to_string(i) + ".wav");
            rz::test::makeTone(step, kStepHz[i], 1.0, kRate);
            argv.push_back(step);
        }
        argv.push_back(path);
        const auto made = rz::test::runTool(argv);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void load(const std::string& path) {
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    rz::PracticeView& view() const { return *c().practiceView; }
    rz::WaveformLane& strip() const { return *c().practiceView->waveformLane(); }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The waveform's pixel column of a time, and the frames one column stands for.
    double framesPerPixel() const { return view().range().framesPerPixel(); }
    int xAt(double seconds) const {
        return static_cast<int>(std::lround(view().range().xOf(seconds * kRate)));
    }
    int midY() const { return strip().height() / 2; }
    double heard() const {
        const QTTime t = c().qtMovie->currentTime();
        return double(t.timeValue) / t.timeScale;
    }
    void seekTo(double seconds) const {
        c().qtMovie->setCurrentTime(QTMakeTime(static_cast<int64_t>(seconds * kRate), kRate));
    }
    void saveLoopNamed(const QString& name) {
        rz::test::answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        action("actionSaveLoop")->trigger();
    }
    static size_t written() { return device_->written(); }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> WaveformWindow::device_;

TEST_F(WaveformWindow, ADragSetsAAndBAndTheLoopPlaysThatPassage) {
    makeSteps(fixture("steps.wav"));
    load(fixture("steps.wav"));
    ASSERT_TRUE(c().waveformPanel->isVisible());
    ASSERT_GT(strip().width(), 200);

    // From the second second's start to its end, as a user drags it.
    QTest::mousePress(&strip(), Qt::LeftButton, {}, QPoint(xAt(1.0), midY()));
    QTest::mouseMove(&strip(), QPoint(xAt(1.5), midY()));
    QTest::mouseMove(&strip(), QPoint(xAt(2.0), midY()));
    QTest::mouseRelease(&strip(), Qt::LeftButton, {}, QPoint(xAt(2.0), midY()));
    EXPECT_NEAR(double(c().markAarray[0]), 1.0 * kRate, framesPerPixel());
    EXPECT_NEAR(double(c().markBarray[0]), 2.0 * kRate, framesPerPixel());
    EXPECT_TRUE(c().markBset);  // as the B key leaves it
    EXPECT_EQ(rz::imageNameOf(c().markAButton), QLatin1String("db_set_in_on.png"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^00:00:0[01]\\.\\d\\d$"))
                    .match(c().loopIn->text())
                    .hasMatch())
        << c().loopIn->text().toStdString();

    // A click seeks while the loop is off...
    QTest::mouseClick(&strip(), Qt::LeftButton, {}, QPoint(xAt(3.0), midY()));
    EXPECT_NEAR(heard(), 3.0, framesPerPixel() / kRate + 0.001);

    action("actionLoop")->trigger();
    ASSERT_TRUE(c().isLooping);
    // ...and not while it loops with B set, as the position slider's seek.
    EXPECT_TRUE(view().hint().isEmpty());
    QTest::mouseClick(&strip(), Qt::LeftButton, {}, QPoint(xAt(0.5), midY()));
    EXPECT_GT(heard(), 0.9);
    // The view says why the click did nothing.
    EXPECT_TRUE(view().hint().contains(QStringLiteral("loop"))) << view().hint().toStdString();

    seekTo(1.0);
    c().isPlaying = true;
    c().qtMovie->setRate(1.0F);
    const size_t from = written();
    const size_t want = size_t(2.5 * deviceRate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return written() >= from + want; }, kDeadlineMs));
    const rz::test::StereoSound sound = device_->captured(deviceRate(), from, want);
    // Past the stretcher's first tenth of a second, every tenth is the passage's 500 Hz: a
    // slice of a neighbour's second would read 300 or 700. A pixel's worth (2 ms here) of a
    // neighbour at the seam moves a slice's reading by a few hertz at most.
    const size_t slice = size_t(0.1 * deviceRate());
    for (size_t at = slice; at + slice <= sound.frames(); at += slice) {
        const auto part = sound.slice(0, at, slice);
        EXPECT_NEAR(rz::test::frequencyHz(part, sound.sampleRate), 500.0, 15.0)
            << "at " << double(at) / deviceRate() << " s";
    }
    c().qtMovie->stop();

    // Taking B's edge moves B alone; the loop goes on over the new passage.
    QTest::mousePress(&strip(), Qt::LeftButton, {}, QPoint(xAt(2.0), midY()));
    QTest::mouseMove(&strip(), QPoint(xAt(2.5), midY()));
    QTest::mouseRelease(&strip(), Qt::LeftButton, {}, QPoint(xAt(2.5), midY()));
    EXPECT_NEAR(double(c().markAarray[0]), 1.0 * kRate, framesPerPixel());
    EXPECT_NEAR(double(c().markBarray[0]), 2.5 * kRate, framesPerPixel());
    EXPECT_EQ(c().qtMovie->selection().time.timeValue, c().markAarray[0]);
    EXPECT_EQ(c().qtMovie->selection().duration.timeValue, c().markBarray[0] - c().markAarray[0]);
    // Edit > Undo takes the edge's move back.
    action("actionUndo")->trigger();
    EXPECT_NEAR(double(c().markBarray[0]), 2.0 * kRate, framesPerPixel());
}

TEST_F(WaveformWindow, WindowWaveformHidesThePanelAndANewStartKeepsItSo) {
    // Window > Waveform hides it, and a new start leaves it hidden; again shows it.
    QAction* item = c().waveformMenuItem;
    ASSERT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(c().waveformPanel->isVisible());
    EXPECT_FALSE(item->isChecked());
    stop();
    start();
    EXPECT_FALSE(c().waveformPanel->isVisible());
    EXPECT_FALSE(c().waveformMenuItem->isChecked());
    // Hidden, a track loads without its outline, which would decode the whole track.
    makeSteps(fixture("hidden.wav"));
    load(fixture("hidden.wav"));
    EXPECT_EQ(view().peaks(), nullptr);
    c().waveformMenuItem->trigger();
    EXPECT_TRUE(c().waveformPanel->isVisible());
    ASSERT_NE(view().peaks(), nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view().peaks()->builtFrames() >= 4 * kRate; }, kDeadlineMs));
}

TEST_F(WaveformWindow, TheStripsHeightComesBackAfterARestart) {
    const auto heights = [this] { return c().waveformSplitter->sizes(); };
    // The window as tall as the screen lets it be, so that its frame comes back the same (a
    // taller one is shrunk onto the screen at the next start, and the strip with it), and
    // with room between the strip's least height and the one it starts at.
    const QRect screen = c().mainWindow->screen()->availableGeometry();
    c().mainWindow->setGeometry(screen.x(), screen.y(), c().mainWindow->width(), screen.height());
    const int least = c().waveformPanel->minimumSizeHint().height();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heights().value(0) > least + 40; }, kDeadlineMs))
        << heights().value(0) << " + " << heights().value(1) << " in " << screen.height();
    const int total = heights()[0] + heights()[1];
    // Halfway to its least height, as a user drags the splitter's handle.
    const int height = (heights()[0] + least) / 2;
    c().waveformSplitter->setSizes({height, total - height});
    ASSERT_EQ(heights()[0], height);
    c().applicationWillTerminate();  // what a quit saves
    stop();
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heights().value(0) == height; }, kDeadlineMs))
        << heights().value(0) << " of " << total;
    QCoreApplication::processEvents();  // and it stays once the window has settled
    EXPECT_EQ(heights().value(0), height);
}

// The window as a user sees it with a track, two named loops and three markers, saved as a
// picture beside the build for the documentation.
TEST_F(WaveformWindow, TheWindowWithTwoLoopsAndThreeMarkers) {
    // A short song at 120 beats a minute, by a real mp3 encoder: chords of A, F, C and G two
    // seconds each, with a kick on the beat, a hi-hat between and a bass; an intro of the
    // chords alone, a verse, a quiet bridge, and a solo with a lead over it all.
    const std::string song = fixture("Groove in A.mp3");
    const std::string voices =
        "st(0,mod(t,0.5));st(1,mod(floor(t/2),4));"
        "st(2,if(eq(ld(1),0),110,if(eq(ld(1),1),87.31,if(eq(ld(1),2),130.81,98))));"
        "st(3,(sin(2*PI*2*ld(2)*t)+sin(2*PI*2.52*ld(2)*t)+sin(2*PI*3*ld(2)*t))"
        "*exp(-2.5*mod(t,1)));"
        "st(4,sin(2*PI*55*t)*exp(-12*ld(0)));"
        "st(5,(random(0)*2-1)*exp(-45*mod(t+0.25,0.5)));"
        "st(6,sin(2*PI*ld(2)*t)*exp(-4*ld(0)));"
        "st(7,sin(2*PI*ld(2)*(6+mod(floor(t*4),3))*t)*exp(-6*mod(t,0.25)));"
        "1.3*if(lt(t,4),0.2*ld(3),"
        "if(lt(t,12),0.15*ld(3)+0.45*ld(4)+0.06*ld(5)+0.25*ld(6),"
        "if(lt(t,17),0.07*ld(3)+0.03*ld(5),"
        "0.14*ld(3)+0.45*ld(4)+0.07*ld(5)+0.25*ld(6)+0.18*ld(7))))";
    rz::test::ffmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs='" + voices + "':s=44100:d=24", "-ac",
                      "2", "-c:a", "libmp3lame", "-b:a", "192k", song});
    c().mainWindow->resize(1000, 820);
    load(song);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto peaks = c().qtMovie->peaks();
            // The peaks' own length: the movie's is the container's guess until it plays on.
            return peaks && peaks->builtFrames() >= peaks->lengthFrames();
        },
        kDeadlineMs));
    const int rate = c().qtMovie->timeScale();
    const auto at = [&](double seconds) {
        c().qtMovie->setCurrentTime(QTMakeTime(static_cast<int64_t>(seconds * rate), rate));
    };
    c().setPassage(int64_t(4.0 * rate), int64_t(12.0 * rate));
    saveLoopNamed(QStringLiteral("Verse"));
    c().setPassage(int64_t(12.0 * rate), int64_t(17.0 * rate));
    saveLoopNamed(QStringLiteral("Bridge"));
    for (const double s : {0.25, 12.0, 17.0}) {
        at(s);
        action("actionAddMarker")->trigger();
    }
    c().renameMarker(0, QStringLiteral("Intro"));
    c().renameMarker(1, QStringLiteral("Bridge"));
    c().renameMarker(2, QStringLiteral("Solo"));
    c().recallLoop(1);
    at(14.2);
    c().updateSlider();  // as the cue timer's next tick
    QTest::qWait(100);   // a few ticks of the view, which moves its playhead
    const QImage picture = c().mainWindow->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(REHEARZA_BINARY_DIR "/waveform_window.png")));
    EXPECT_EQ(c().loopList->count(), 5);

    // The window at its designed size and at a large one, and the view in a window of its own
    // zoomed to the loop.
    for (const QSize size : {QSize(800, 720), QSize(1600, 1000)}) {
        c().mainWindow->resize(size);
        QTest::qWait(100);
        const QString name = QStringLiteral(REHEARZA_BINARY_DIR "/practice-view-%1x%2.png")
                                 .arg(size.width())
                                 .arg(size.height());
        EXPECT_TRUE(c().mainWindow->grab().toImage().save(name)) << name.toStdString();
    }
    action("practiceViewMenuItem")->trigger();
    c().practiceWindow->resize(1400, 600);
    action("actionZoomToLoop")->trigger();
    QTest::qWait(100);
    EXPECT_TRUE(c().practiceWindow->grab().toImage().save(
        QStringLiteral(REHEARZA_BINARY_DIR "/practice-view-window.png")));
    c().practiceWindow->close();
}

}  // namespace
