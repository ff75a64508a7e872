/*
 * Drives the update panel from the offer of a new version to the end of a download, and through
 * closing and visiting the web page. Most tests call offerNewVersion(), which serves 6.0.0, runs a
 * manual check and returns the panel, and then click its controls. Results are read from the
 * message, the progress bar, the log and the Desktop folder of the private home. The disc image's
 * route has to be in place before the download button is clicked. Tests that wait with
 * downloadEnds() clear the message first, because the offer has already put text there.
 */
#include "support/streaming_http_server.h"
#include "updater_fixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <fstream>

namespace rz::test {
namespace {

// Bytes no two positions of which are alike by accident, so that a misplaced chunk shows.
QByteArray discImage(qsizetype size) {
    // The buffer may start uninitialized because fillRange() overwrites it. That holds for sizes
    // divisible by four, as size / 4 counts whole 32-bit words: 64 * 1024 bytes make 16384 words.
    // The fixed seed gives the same bytes on each run.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(82);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, so comparing it with a non-empty
// image fails as it should.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder first, since the private home starts without a Desktop. A short write counts
// as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class UpdatePanel : public UpdaterTest {
protected:
    // A manual check that finds 6.0.0 and leaves its panel up.
    QWidget* offerNewVersion() {
        serveVersion(versionList(6, 0, 0));
        updater_ = runCheck(true);
        QWidget* panel = shownPanel();
        // ASSERT_NE needs a function returning void, so this only records the failure. Callers
        // repeat the check with ASSERT_NE to stop before using a null panel.
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    // Waits until the download ends either way; the message then says how.
    bool downloadEnds(QWidget* panel) {
        // Both conditions count: the bar must be gone and a new text must be there. If the caller
        // left the offer's text in place, the second condition would hold from the start and prove
        // nothing.
        const bool ended = QTest::qWaitFor(
            [&] { return !progress(panel)->isVisible() && !message(panel)->text().isEmpty(); },
            kWaitMs);
        EXPECT_TRUE(ended) << log_.text();
        return ended;
    }

    // Keeps the updater alive after offerNewVersion() returns, while the test goes on using its
    // panel. As a member of the derived class it is destroyed before the base's mainWindow_, to
    // which it was given a pointer.
    std::unique_ptr<SoftwareUpdater> updater_;
};

TEST_F(UpdatePanel, DownloadWritesTheWholeImageToTheDesktop) {
    // Big enough to arrive in many pieces over the loopback.
    const QByteArray image = discImage(6 * 1024 * 1024);
    server_.route(kDiscImagePath, CannedResponse::ok(image));
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    // The folder does not exist yet, so this test also shows that the download creates it.
    ASSERT_FALSE(QDir(QString::fromStdString(home_.file("Desktop"))).exists());

    message(panel)->clear();
    QTest::mouseClick(downloadButton(panel), Qt::LeftButton);
    // Nothing waits between the click and these two checks, so the button and the bar must change
    // while the click itself is handled.
    EXPECT_FALSE(downloadButton(panel)->isEnabled());
    EXPECT_TRUE(progress(panel)->isVisible());
    ASSERT_TRUE(downloadEnds(panel));

    EXPECT_EQ(message(panel)->text(), kDownloaded);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(downloadButton(panel)->isEnabled());
    // desktopEntries() lists hidden files too, so a leftover temporary file would make this fail.
    EXPECT_EQ(desktopEntries(), QStringList{QStringLiteral("Rehearza.dmg")});
    EXPECT_TRUE(readFile(desktopFile()) == image);
    EXPECT_FALSE(log_.log().contains(QStringLiteral("downloadNewDiscImage:")));
}

TEST_F(UpdatePanel, DownloadReplacesAnOlderImage) {
    // The old file is 17 bytes long and the new one 65536. Comparing the whole content afterwards
    // shows that nothing of the old one remains.
    ASSERT_TRUE(writeFile(desktopFile(), "last year's image"));
    const QByteArray image = discImage(64 * 1024);
    server_.route(kDiscImagePath, CannedResponse::ok(image));
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    message(panel)->clear();
    downloadButton(panel)->click();
    ASSERT_TRUE(downloadEnds(panel));
    EXPECT_EQ(message(panel)->text(), kDownloaded);
    EXPECT_TRUE(readFile(desktopFile()) == image);
    EXPECT_EQ(desktopEntries().size(), 1);
}

TEST_F(UpdatePanel, ProgressFollowsTheBytesAndTheWindowKeepsWorking) {
    // The stall has to last while the bar and the timer are looked at, so the limit is longer than
    // the one second used for the failure table.
    setSetting("SoftwareUpdateTimeout", 5);
    const QByteArray image = discImage(2 * 1024 * 1024);
    // Half of it, then nothing: the bar must stand at one half while the transfer waits.
    server_.route(kDiscImagePath,
                  CannedResponse::ok(image).sendingOnly(image.size() / 2).keepingOpen());
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    downloadButton(panel)->click();
    QProgressBar* bar = progress(panel);
    // Compares by ratio, without assuming the bar's scale: 1 MiB of the 2 MiB is sent, so the
    // value must reach half of whatever the maximum is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() * 2 == bar->maximum(); }, kWaitMs))
        << bar->value() << " of " << bar->maximum();
    EXPECT_TRUE(bar->isVisible());
    // The program's own timers still run while the download waits.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, kWaitMs));
    // Nothing may stand under the final name while the image is incomplete.
    EXPECT_FALSE(QFile::exists(desktopFile()));
}

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The colon is part of the match, so a field whose name merely begins the same way is not
        // taken. std::stod skips the blanks and stops at the unit: "VmRSS:   204800 kB" gives
        // 200.0.
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;  // given in kB
        }
    }
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}

TEST_F(UpdatePanel, AnEndlessBodyStopsAtTheLimitWithTheMemoryBounded) {
    // A server on its own thread sends a chunked body that never ends, in 1 MiB chunks, faster
    // than this thread takes it in.
    StreamingHttpServer endless(StreamingHttpServer::kEndless, 1 << 20);
    // The updater still asks the fixture's server, which passes it on to the endless one. Both
    // speak plain http, so the rule against leaving https does not apply.
    server_.route(kDiscImagePath,
                  CannedResponse::redirect(endless.url(QStringLiteral("/Rehearza.dmg"))));
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    message(panel)->clear();
    // The temporary stream is closed at the end of this statement, so the reset is done before the
    // next line reads its starting value. VmHWM then covers the download alone.
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = statusMegabytes("VmRSS");
    // downloadEnds() would give up after 20 seconds; the wait below tests the same conditions for
    // up to 200.
    downloadButton(panel)->click();
    // A gibibyte over the loopback, under the sanitizers on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !progress(panel)->isVisible() && !message(panel)->text().isEmpty(); },
        10 * kWaitMs))
        << log_.text();
    // A chunked body announces no length, so the limit can only be applied by counting what
    // arrives. The Oversized row of the table below covers the case where the announced length is
    // already too large.
    EXPECT_EQ(message(panel)->text(),
              QStringLiteral("The disc image could not be downloaded: the server sent more than "
                             "the 1 GiB allowed."));
    // Holding what is read ahead of the file took gigabytes; a bounded read-ahead takes a few
    // megabytes, and the sanitizers' quarantine of freed blocks up to 256 MB more.
    EXPECT_LT(statusMegabytes("VmHWM") - before, 512.0);
    EXPECT_TRUE(desktopEntries().isEmpty())
        << desktopEntries().join(QLatin1Char(' ')).toStdString();
}

struct DownloadFailure {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* name;
    CannedResponse response;
    // A fragment that the message must contain after its common beginning.
    QString reason;
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const DownloadFailure& c, std::ostream* out) {
    *out << c.name;
}

class DownloadFailures : public UpdatePanel, public testing::WithParamInterface<DownloadFailure> {};

TEST_P(DownloadFailures, LeaveTheOldImageAndNoPartOfTheNewOne) {
    const QByteArray old = "last year's image";
    ASSERT_TRUE(writeFile(desktopFile(), old));
    // Short, so that the stalled cases end soon; a local answer takes milliseconds.
    setSetting("SoftwareUpdateTimeout", 1.0);
    server_.route(kDiscImagePath, GetParam().response);
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    message(panel)->clear();
    downloadButton(panel)->click();
    ASSERT_TRUE(downloadEnds(panel));

    const QString text = message(panel)->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The disc image could not be downloaded: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam().reason)) << text.toStdString();
    EXPECT_TRUE(log_.log().contains(
        QStringLiteral("downloadNewDiscImage: The disc image could not be downloaded: ")))
        << log_.text();
    EXPECT_TRUE(downloadButton(panel)->isEnabled());  // the user may try again
    // One entry with the old content means that the failed download neither touched the existing
    // image nor left a partial file beside it.
    EXPECT_EQ(desktopEntries(), QStringList{QStringLiteral("Rehearza.dmg")});
    EXPECT_EQ(readFile(desktopFile()), old);
}

// The rows that break off send 262144 of these 524288 bytes.
const QByteArray kImage = discImage(512 * 1024);

// CutOff and Stalls send the same half and differ only in keepingOpen(), which turns a closed
// connection into a timeout. Oversized announces 2 << 30 bytes, twice the limit, and stays open so
// that an early close cannot be the reason reported.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadFailures,
    testing::Values(
        DownloadFailure{"CutOff", CannedResponse::ok(kImage).sendingOnly(kImage.size() / 2),
                        QStringLiteral("closed the connection early")},
        DownloadFailure{"Stalls",
                        CannedResponse::ok(kImage).sendingOnly(kImage.size() / 2).keepingOpen(),
                        QStringLiteral("did not answer in time")},
        DownloadFailure{"NeverAnswers", CannedResponse::silent(),
                        QStringLiteral("did not answer in time")},
        DownloadFailure{"NotFound",
                        [] {
                            CannedResponse missing = CannedResponse::ok("gone");
                            // The body is not empty, so the status alone must make this a failure.
                            missing.status = 404;
                            return missing;
                        }(),
                        QStringLiteral("answered 404 Not Found")},
        DownloadFailure{"Oversized",
                        CannedResponse::ok(kImage).announcing(qint64{2} << 30).keepingOpen(),
                        QStringLiteral("offers 2 GiB, more than the 1 GiB allowed")},
        DownloadFailure{"Empty", CannedResponse::ok(""), QStringLiteral("an empty file")}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(UpdatePanel, CloseButtonBlanksTheMessageAndBringsBackTheMainWindow) {
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    // The panel has to be active first; otherwise the main window's being active at the end would
    // not show that closing the panel did it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, kWaitMs));
    QTest::mouseClick(control<QPushButton>(panel, "closeButton"), Qt::LeftButton);
    // The blanked message is a single space, not an empty string.
    EXPECT_EQ(message(panel)->text(), QStringLiteral(" "));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow_, kWaitMs));
}

TEST_F(UpdatePanel, TheWindowsOwnCloseAlsoBringsBackTheMainWindow) {
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    // Hidden beforehand, so that its being visible after the close shows that closing the panel
    // brought it back.
    mainWindow_.hide();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel, kWaitMs));
    panel->close();  // what the title bar's close control does
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(mainWindow_.isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&mainWindow_, kWaitMs));
    EXPECT_EQ(message(panel)->text(), kNewVersion);  // only the close button blanks it
}

TEST_F(UpdatePanel, ClosingWithNoMainWindowIsHarmless) {
    serveVersion(versionList(6, 0, 0));
    // runCheck() passes the main window along, so this test repeats its steps with a null one. The
    // count is again taken before the check starts.
    SoftwareUpdater updater(nullptr);
    const int finished = log_.count(kFinished);
    updater.initManual();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_.count(kFinished) > finished; }, kWaitMs));
    QWidget* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    control<QPushButton>(panel, "closeButton")->click();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(UpdatePanel, ClosingDuringADownloadStopsItAndLeavesNoFile) {
    const QByteArray image = discImage(2 * 1024 * 1024);
    // With half the body held back and the connection open, the download cannot complete before
    // the close button is clicked.
    server_.route(kDiscImagePath,
                  CannedResponse::ok(image).sendingOnly(image.size() / 2).keepingOpen());
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    downloadButton(panel)->click();
    QProgressBar* bar = progress(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, kWaitMs));
    control<QPushButton>(panel, "closeButton")->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(message(panel)->text(), QStringLiteral(" "));
    // Checked without waiting, so the partial file must be gone by the time the click returns.
    EXPECT_TRUE(desktopEntries().isEmpty()) << desktopEntries().join(u' ').toStdString();
    EXPECT_TRUE(log_.log().contains(QStringLiteral("the panel was closed"))) << log_.text();
}

// Stands in for the user's browser.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to stay a slot: setUrlHandler() is given the name "open" and calls it through the
    // meta-object system.
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(UpdatePanel, VisitOpensTheProductsPageOnTheServer) {
    Browser browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QWidget* panel = offerNewVersion();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(visitButton(panel), Qt::LeftButton);
    // Removed before the checks below, because a failed ASSERT_EQ leaves the test at once and
    // browser goes with it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString(),
              server_.base().toString() + QStringLiteral("/rehearza/"));
    EXPECT_TRUE(panel->isVisible());
}

}  // namespace
}  // namespace rz::test

#include "update_panel_test.moc"
