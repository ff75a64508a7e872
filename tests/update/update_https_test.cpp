/*
 * Checks that the updater works over https and that it refuses to be sent from https to plain
 * http, for the version list and for the disc image alike. The fixture keeps the base class's
 * plain server running but points the setting at a second, https server. A test puts its routes on
 * the https server, runs a manual check and reads the panel. The refusal tests then look at the
 * plain server's request list, which must have stayed empty.
 */
#include "updater_fixture.h"

#include <QSslConfiguration>

namespace rz::test {
namespace {

// An HTTPS server beside the plain one, with a certificate this process trusts.
class HttpsUpdates : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        const std::optional<TestCertificate> made = makeTestCertificate(certificateFolder_.path());
        ASSERT_TRUE(made.has_value());
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(made->certificate);
        // The default holds for the whole process and for connections configured after this call,
        // so it is set before a check can start.
        QSslConfiguration::setDefaultConfiguration(trusting);
        secure_ = std::make_unique<HttpTestServer>(made->certificate, made->key);
        ASSERT_TRUE(secure_->listen());
        // Overwrites the plain address stored by UpdaterTest::SetUp(), so it has to come after
        // that call.
        setSetting("SoftwareUpdateServer", secure_->base().toString());
        // The plain server offers what an attacker on the path would.
        server_.route(kVersionListPath, CannedResponse::ok(versionList(9, 0, 0)));
        server_.route(kDiscImagePath, CannedResponse::ok("not our disc image"));
    }

    QUrl plain(const char* path) const {
        // Only the path is replaced; scheme, host and port stay those of the plain server.
        QUrl url = server_.base();
        url.setPath(QString::fromLatin1(path));
        return url;
    }

    TempDir certificateFolder_;
    std::unique_ptr<HttpTestServer> secure_;
};

TEST_F(HttpsUpdates, ChecksOverHttps) {
    secure_->route(kVersionListPath, CannedResponse::ok(versionList(5, 91, 83)));
    const auto updater = runCheck(true);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(message(shownPanel())->text(), kNewVersion) << log_.text();
}

TEST_F(HttpsUpdates, FollowsARedirectThatStaysOnHttps) {
    QUrl mirror = secure_->base();
    mirror.setPath(QStringLiteral("/mirror/version.xml"));
    secure_->route(kVersionListPath, CannedResponse::redirect(mirror));
    secure_->route("/mirror/version.xml", CannedResponse::ok(versionList(6, 0, 0)));
    const auto updater = runCheck(true);
    ASSERT_NE(shownPanel(), nullptr);
    EXPECT_EQ(message(shownPanel())->text(), kNewVersion) << log_.text();
}

TEST_F(HttpsUpdates, RefusesARedirectToPlainHttpForTheVersionList) {
    secure_->route(kVersionListPath, CannedResponse::redirect(plain(kVersionListPath)));
    const auto updater = runCheck(true);
    QWidget* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(message(panel)->text(),
              QStringLiteral("Unable to check for a new version of Rehearza: the server "
                             "redirected from https to plain http."));
    EXPECT_FALSE(downloadButton(panel)->isEnabled());
    // No request at all may arrive: the redirect is refused before its target is contacted.
    EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(HttpsUpdates, RefusesARedirectToPlainHttpForTheDiscImage) {
    secure_->route(kVersionListPath, CannedResponse::ok(versionList(6, 0, 0)));
    secure_->route(kDiscImagePath, CannedResponse::redirect(plain(kDiscImagePath)));
    const auto updater = runCheck(true);
    QWidget* panel = shownPanel();
    ASSERT_NE(panel, nullptr);
    downloadButton(panel)->click();
    // The click disables the button and a failed download enables it again. After a success it
    // stays disabled, and this wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloadButton(panel)->isEnabled(); }, kWaitMs));
    EXPECT_EQ(message(panel)->text(),
              QStringLiteral("The disc image could not be downloaded: the server redirected "
                             "from https to plain http."));
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_TRUE(desktopEntries().isEmpty());
}

}  // namespace
}  // namespace rz::test
