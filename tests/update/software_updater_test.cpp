/*
 * Runs update checks against local HTTP servers with canned answers and compares the panel, the
 * log and the requests with what each answer calls for. A test first sets the routes and settings,
 * then runs a check, passing false to runCheck() for the automatic kind and true for the manual
 * one. Two tables, one of version lists and one of failures, go through both kinds, because the
 * kinds differ mainly in when they show a panel. The remaining tests cover the stored on/off
 * setting, compression, redirects and two checks at once.
 */
#include "updater_fixture.h"

#include <QDesktopServices>
#include <QFile>
#include <QTcpServer>

namespace rz::test {
namespace {

struct VersionCase {
    const char* name;
    QByteArray body;
    bool newer;
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << c.name;
}

// Joins the updater fixture to the table, so that each TEST_P below runs once for each row, with a
// fresh fixture each time.
class VersionTable : public UpdaterTest, public testing::WithParamInterface<VersionCase> {};

// The version numbers as property list strings, which lets a row pass text that is not a number.
// The first piece is made a QByteArray because two plain C strings cannot be joined with a plus
// sign.
QByteArray stringVersionList(const char* major, const char* minor, const char* build) {
    return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") +
           "<key>Major Version</key><string>" + major + "</string>" +
           "<key>Minor Version</key><string>" + minor + "</string>" +
           "<key>Build Version</key><string>" + build + "</string></dict></plist>";
}

TEST_P(VersionTable, AutomaticCheckShowsOnlyANewerVersion) {
    serveVersion(GetParam().body);
    // The result is held in a variable so that it lives until the test ends, while the panel is
    // still being looked at.
    const auto updater = runCheck(false);
    QWidget* panel = shownPanel();
    if (!GetParam().newer) {
        // An automatic check stays out of the way unless there is something to offer: the same
        // version and an older one both show nothing.
        EXPECT_EQ(panel, nullptr);
    } else {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(message(panel)->text(), kNewVersion);
        EXPECT_TRUE(message(panel)->isVisible());
        EXPECT_TRUE(downloadButton(panel)->isEnabled());
        EXPECT_TRUE(visitButton(panel)->isEnabled());
        EXPECT_FALSE(progress(panel)->isVisible());
    }
    const QString log = log_.log();
    // The count also supports the next line: indexOf() gives -1 for a missing text, so a start
    // that was never logged would otherwise pass as coming before the finish.
    EXPECT_EQ(log_.count(kStarted), 1);
    EXPECT_LT(log.indexOf(kStarted), log.indexOf(kFinished));
    // Comparing the whole list also proves that the version list was asked for just once and that
    // nothing else was requested.
    EXPECT_EQ(server_.requests(), QList<QByteArray>{kVersionListPath});
}

TEST_P(VersionTable, ManualCheckAlsoSaysWhenThisIsTheLatest) {
    serveVersion(GetParam().body);
    const auto updater = runCheck(true);
    QWidget* panel = shownPanel();
    // A manual check owes an answer in either case, so the panel must be there for each row; only
    // its text and its buttons depend on the version.
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(message(panel)->isVisible());
    EXPECT_EQ(message(panel)->text(), GetParam().newer ? kNewVersion : kLatest);
    EXPECT_EQ(downloadButton(panel)->isEnabled(), GetParam().newer);
    EXPECT_EQ(visitButton(panel)->isEnabled(), GetParam().newer);
}

// The running version is 5.91.82, and the parts are compared from the left. So 6.0.0 is newer
// although its minor and build numbers are lower, and 5.90.100 is older although its build number
// is higher. A list without the expected keys counts as not newer. The last argument names the
// tests after the rows, so each name must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    RunningVersion58182, VersionTable,
    testing::Values(VersionCase{"Same", versionList(5, 91, 82), false},
                    VersionCase{"NextBuild", versionList(5, 91, 83), true},
                    VersionCase{"NextMinor", versionList(5, 92, 0), true},
                    VersionCase{"NextMajor", versionList(6, 0, 0), true},
                    VersionCase{"OlderMinor", versionList(5, 90, 100), false},
                    VersionCase{"OlderMajor", versionList(4, 99, 99), false},
                    VersionCase{"DigitStringsNewer", stringVersionList("5", "92", "0"), true},
                    VersionCase{"DigitStringsSame", stringVersionList("5", "91", "82"), false},
                    // "six" counts as 0, so 0.91.83 is older.
                    VersionCase{"NotANumber", stringVersionList("six", "91", "83"), false},
                    VersionCase{"KeysMissing",
                                "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                "<key>Version</key><string>9.0.0</string></dict></plist>",
                                false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(UpdaterTest, AStoredFalseStopsOnlyTheAutomaticCheck) {
    // Stored before the updater is made, and the list offers 6.0.0, so an automatic check that ran
    // in spite of the setting would have something to report.
    setSetting("SoftwareUpdateCheck", false);
    serveVersion(versionList(6, 0, 0));
    SoftwareUpdater automatic(&mainWindow_);
    automatic.init();
    // The manual check after it runs regardless; by its end the automatic one, had it started,
    // would have logged and asked the server too.
    const auto manual = runCheck(true);
    EXPECT_EQ(log_.count(kStarted), 1) << log_.text();
    EXPECT_EQ(server_.requests().size(), 1);
    QWidget* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(message(panel)->text(), kNewVersion);
}

TEST_F(UpdaterTest, AStoredTrueRunsTheAutomaticCheck) {
    setSetting("SoftwareUpdateCheck", true);
    // One build past the running 5.91.82, so the panel appears only if the check really ran and
    // compared the versions.
    serveVersion(versionList(5, 91, 83));
    const auto updater = runCheck(false);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(message(shownPanel())->text(), kNewVersion);
}

// What the gzip command line makes of `bytes`.
QByteArray gzipped(const QByteArray& bytes) {
    TempDir folder;
    QFile plain(QString::fromStdString(folder.file("list.xml")));
    EXPECT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write(bytes) == bytes.size());
    // Closing writes out what QFile still holds in its buffer. The gzip program reads the file
    // from disk and could otherwise pack an incomplete one.
    plain.close();
    // On success gzip replaces list.xml with list.xml.gz, which is why the result is read under
    // the other name.
    const ToolResult made = runTool({"gzip", "-9", folder.file("list.xml")});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    QFile packed(QString::fromStdString(folder.file("list.xml.gz")));
    return packed.open(QIODevice::ReadOnly) ? packed.readAll() : QByteArray();
}

// An answer of gzip bytes that says so.
CannedResponse compressed(const QByteArray& packed) {
    CannedResponse response = CannedResponse::ok(packed);
    response.headers.append(QPair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
    return response;
}

TEST_F(UpdaterTest, ReadsAVersionListTheServerCompressed) {
    // Web servers commonly compress XML; the announced length is then that of the compressed
    // bytes, not of what the reader gets.
    server_.route(kVersionListPath, compressed(gzipped(versionList(5, 92, 0))));
    const auto updater = runCheck(true);
    ASSERT_NE(shownPanel(), nullptr);
    // The list offers 5.92.0, so this text can appear only if the body was unpacked and then
    // parsed; the log is printed to show the reason if it was not.
    EXPECT_EQ(message(shownPanel())->text(), kNewVersion) << log_.text();
}

TEST_F(UpdaterTest, FollowsARedirectToAMirror) {
    QUrl mirror = server_.base();
    mirror.setPath(QStringLiteral("/mirror/version.xml"));
    server_.route(kVersionListPath, CannedResponse::redirect(mirror));
    // The mirror's answer ends with its connection, with no length announced.
    server_.route("/mirror/version.xml", CannedResponse::ok(versionList(6, 0, 0)).announcing(-1));
    const auto updater = runCheck(true);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(message(shownPanel())->text(), kNewVersion) << log_.text();
    // The order matters: first the usual path, then the mirror, each asked once.
    EXPECT_EQ(server_.requests(), (QList<QByteArray>{kVersionListPath, "/mirror/version.xml"}));
}

TEST_F(UpdaterTest, OverlappingChecksKeepTheirOwnAnswers) {
    // The automatic check's server answers late, after a manual check against another server
    // has finished: each panel must show its own server's answer.
    server_.route(kVersionListPath, CannedResponse::ok(versionList(6, 0, 0)).after(300));
    SoftwareUpdater automatic(&mainWindow_);
    automatic.init();
    HttpTestServer other;
    ASSERT_TRUE(other.listen());
    other.route(kVersionListPath, CannedResponse::ok(versionList(5, 91, 82)));
    // Changed only after the automatic check has begun with the first server, so the two updaters
    // work with different addresses. Moving this line above init() would send both to the same
    // server.
    setSetting("SoftwareUpdateServer", other.base().toString());
    SoftwareUpdater manual(&mainWindow_);
    manual.initManual();
    // Two checks are under way at once, so the wait is for two finishes. The manual one should end
    // first, as the automatic one's answer is held back for 300 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log_.count(kFinished) == 2; }, kWaitMs))
        << log_.text();
    QStringList messages;
    // Both updaters show a panel of the same name, so all the top-level windows are searched
    // instead of taking a single panel.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("softwareUpdatePanel") && window->isVisible()) {
            messages.append(message(window)->text());
        }
    }
    // The order of the windows is not fixed, so the texts are sorted before the comparison. The
    // expected list below must therefore be written in sorted order too.
    messages.sort();
    EXPECT_EQ(messages, (QStringList{kNewVersion, kLatest}));
}

// A check that cannot learn the latest version: the automatic one stays silent but logs why, a
// manual one says why instead of claiming this is the latest version.
struct FailureCase {
    const char* name;
    // Prepares the failure: it gives the server a route, changes a setting, or does nothing when
    // the server's default answer is the failure wanted.
    std::function<void(UpdaterTest&, HttpTestServer&)> arrange;
    // Looked for both in the log line and in the panel's text, so it must be wording that the two
    // share.
    QString reason;  // a part of the reason given
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckFailures : public UpdaterTest, public testing::WithParamInterface<FailureCase> {
protected:
    // The base class goes first, so that a row can build on the server it is handed and override
    // settings, as the rows that store another server address do.
    void SetUp() override {
        UpdaterTest::SetUp();
        GetParam().arrange(*this, server_);
    }
    // Finds the line that reports the failure, then checks that this very line holds the row's
    // reason and that it was written before the check finished.
    void expectLogged() {
        const QString log = log_.log();
        const qsizetype line =
            log.indexOf(QStringLiteral("checkForUpdate: Unable to check for a new version: "));
        // Stops here if the line is missing, as the position -1 would make the search below start
        // at the wrong place.
        ASSERT_GE(line, 0) << log_.text();
        // Cuts the log at the end of that line, so the same words further down cannot satisfy the
        // check.
        EXPECT_TRUE(log.mid(line).section(QLatin1Char('\n'), 0, 0).contains(GetParam().reason))
            << log_.text();
        EXPECT_LT(line, log.indexOf(kFinished));
    }
};

TEST_P(CheckFailures, AutomaticCheckLogsAndShowsNothing) {
    const auto updater = runCheck(false);
    // Silence alone could also mean that the check never ran, which is why the log is examined as
    // well.
    EXPECT_EQ(shownPanel(), nullptr);
    expectLogged();
}

TEST_P(CheckFailures, ManualCheckSaysWhy) {
    const auto updater = runCheck(true);
    QWidget* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    const QString text = message(panel)->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Unable to check for a new version of Rehearza: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(GetParam().reason)) << text.toStdString();
    // With no version learned there is nothing to download or visit, so both buttons stay off, as
    // they do when this is the latest version.
    EXPECT_FALSE(downloadButton(panel)->isEnabled());
    EXPECT_FALSE(visitButton(panel)->isEnabled());
    expectLogged();
}

// In seconds. It keeps the rows whose server falls silent from waiting out a longer timeout.
void shortTimeout() {
    setSetting("SoftwareUpdateTimeout", 0.4);
}

// Each row runs through both tests above. Rows that spoil the delivery of a real list use version
// 6.0.0, so if the list were accepted after all, the automatic check would show a panel and the
// test would fail. NotFound arranges nothing, because the server answers 404 for a path without a
// route.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckFailures,
    testing::Values(
        FailureCase{"ServerDown",
                    [](UpdaterTest&, HttpTestServer&) {
                        // Port 0 makes the system choose a free port. Closing the listener leaves
                        // nobody behind that port, so a connection to it is refused at once
                        // instead of timing out.
                        QTcpServer closed;  // a port that was free a moment ago
                        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
                        const quint16 port = closed.serverPort();
                        closed.close();
                        setSetting("SoftwareUpdateServer",
                                   QStringLiteral("http://127.0.0.1:%1").arg(port));
                    },
                    QStringLiteral("refused")},
        FailureCase{"NotFound", [](UpdaterTest&, HttpTestServer&) {},
                    QStringLiteral("the update server answered 404 Not Found")},
        FailureCase{"Garbage",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // The length is given because the bytes contain zeros: without it the text
                        // would end at the first one, after 8 of the 16 bytes.
                        server.route(kVersionListPath, CannedResponse::ok(QByteArray(
                                                           "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
                    },
                    QStringLiteral("not a property list")},
        FailureCase{"WebPage",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // Well-formed markup with a successful status, as a parked domain may
                        // send, so neither the status nor the syntax gives it away; only the
                        // missing property list does.
                        server.route(kVersionListPath,
                                     CannedResponse::ok("<html><body>Parked domain</body></html>"));
                    },
                    QStringLiteral("not a property list")},
        FailureCase{"EmptyBody",
                    [](UpdaterTest&, HttpTestServer& server) {
                        server.route(kVersionListPath, CannedResponse::ok(""));
                    },
                    QStringLiteral("empty")},
        FailureCase{"OversizedBody",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // No length announced: the limit must hold while the bytes arrive.
                        server.route(
                            kVersionListPath,
                            CannedResponse::ok(versionList(6, 0, 0) + QByteArray(100 * 1024, ' '))
                                .announcing(-1));
                    },
                    QStringLiteral("more than the 64 KiB allowed")},
        FailureCase{"OversizedAnnounced",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // Announces 1073741824 bytes but has only a short list to send, and the
                        // connection stays open. The refusal has to come from the announced
                        // length, since the bytes that arrive never reach the limit.
                        server.route(kVersionListPath, CannedResponse::ok(versionList(6, 0, 0))
                                                           .announcing(qint64{1} << 30)
                                                           .keepingOpen());
                    },
                    QStringLiteral("offers 1 GiB, more than the 64 KiB allowed")},
        FailureCase{"NeverAnswers",
                    [](UpdaterTest&, HttpTestServer& server) {
                        shortTimeout();
                        server.route(kVersionListPath, CannedResponse::silent());
                    },
                    QStringLiteral("did not answer in time")},
        FailureCase{"StallsMidway",
                    [](UpdaterTest&, HttpTestServer& server) {
                        shortTimeout();
                        // The same 40 bytes as in CutOff, but here the connection stays open, so
                        // only the timeout can end the wait.
                        server.route(
                            kVersionListPath,
                            CannedResponse::ok(versionList(6, 0, 0)).sendingOnly(40).keepingOpen());
                    },
                    QStringLiteral("did not answer in time")},
        FailureCase{"Trickles",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // Each byte comes well within the timeout, the whole list (twice the
                        // timeout) never does. The timeout is long beside the 50 ms between
                        // bytes, so that a machine too busy to run the server on time for a
                        // while still tells the two limits apart.
                        setSetting("SoftwareUpdateTimeout", 2.0);
                        // With the timeout at 2 s, the limit for the whole list is 4 s, in which
                        // about 80 bytes arrive at one per 50 ms. The list must stay longer than
                        // that, or it would be complete in time.
                        server.route(kVersionListPath,
                                     CannedResponse::ok(versionList(6, 0, 0)).trickling(50));
                    },
                    QStringLiteral("took too long")},
        FailureCase{"CutOff",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // The connection closes after 40 bytes although the full length was
                        // announced. That length is what tells a cut from a normal end: the mirror
                        // in the redirect test announces none, and there the close simply ends the
                        // body.
                        server.route(kVersionListPath,
                                     CannedResponse::ok(versionList(6, 0, 0)).sendingOnly(40));
                    },
                    QStringLiteral("closed the connection early")},
        FailureCase{"RedirectLoop",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // The list's own address is the target, so each redirect that is followed
                        // leads to the same redirect again, and only a limit on their number ends
                        // the check.
                        QUrl self = server.base();
                        self.setPath(QString::fromLatin1(kVersionListPath));
                        server.route(kVersionListPath, CannedResponse::redirect(self));
                    },
                    QStringLiteral("redirected too many times")},
        FailureCase{"RedirectToAFile",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // The target is a file that exists on ordinary Unix systems, so the
                        // failure has to come from the kind of address and not from a missing
                        // file.
                        server.route(
                            kVersionListPath,
                            CannedResponse::redirect(QUrl(QStringLiteral("file:///etc/passwd"))));
                    },
                    QStringLiteral("redirected to an address that is not http(s)")},
        FailureCase{"RedirectToFtp",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // Shows that the rule covers a network address as well as a local file:
                        // the reason is the same for both.
                        server.route(kVersionListPath, CannedResponse::redirect(QUrl(QStringLiteral(
                                                           "ftp://127.0.0.1/list.xml"))));
                    },
                    QStringLiteral("redirected to an address that is not http(s)")},
        FailureCase{"CorruptGzip",
                    [](UpdaterTest&, HttpTestServer& server) {
                        QByteArray packed = gzipped(versionList(6, 0, 0));
                        // The fixed part of a gzip header is 10 bytes, so the marks that identify
                        // the format stay intact and the trouble shows only while unpacking.
                        // Sixteen bytes replace sixteen, so the length is unchanged and the
                        // failure is not mistaken for a cut connection.
                        packed.replace(12, 16, QByteArray(16, '\xff'));  // past the header
                        server.route(kVersionListPath, compressed(packed));
                    },
                    QStringLiteral("sent data that could not be unpacked")},
        FailureCase{"GzipBomb",
                    [](UpdaterTest&, HttpTestServer& server) {
                        // 64 MiB of zeros pack into 64 KiB, as a few megabytes would into
                        // gigabytes.
                        server.route(kVersionListPath,
                                     compressed(gzipped(QByteArray(64 << 20, '\0'))));
                    },
                    QStringLiteral("sent more than the 64 KiB allowed")},
        FailureCase{"NotAWebAddress",
                    [](UpdaterTest&, HttpTestServer&) {
                        // Here the stored setting itself is at fault, not an address sent by the
                        // server as in RedirectToAFile, so the reason is worded differently.
                        setSetting("SoftwareUpdateServer", QStringLiteral("file:///etc"));
                    },
                    QStringLiteral("is not an http or https address")}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace rz::test
