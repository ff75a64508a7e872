/*
 * Checks how updateServerFromSettings() turns the stored settings into three addresses, a timeout
 * and an error. The fixture moves the user's settings into a temporary folder, so a test starts
 * with none stored and adds what it needs through set(). One table feeds server addresses to a
 * parameterized test, and a loop does the same for timeouts. An empty error.logged stands for
 * success; a refused address must leave all three results empty.
 */
#include "update/update_server.h"

#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace rz {
namespace {

class UpdateServerSettings : public testing::Test {
protected:
    void SetUp() override {
        // QSettings applies a new path only to objects created later, so this runs before set() or
        // the code under test opens the settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(home_.file(".config")));
    }
    static void set(const char* key, const QVariant& value) {
        QSettings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"))
            .setValue(QString::fromLatin1(key), value);
    }

    // GoogleTest builds a new fixture for each test, so no setting carries over from one to the
    // next.
    test::TempDir home_;
};

TEST_F(UpdateServerSettings, DefaultsToOurHttpsServer) {
    const UpdateServer server = updateServerFromSettings();
    EXPECT_EQ(server.error.logged, QString());
    EXPECT_EQ(server.versionList.toString(),
              QStringLiteral("https://updates.rehearza.org/rehearza/RehearzaVersionLeopard.xml"));
    EXPECT_EQ(server.discImage.toString(),
              QStringLiteral("https://updates.rehearza.org/Download/Rehearza.dmg"));
    EXPECT_EQ(server.webPage.toString(), QStringLiteral("https://updates.rehearza.org/rehearza/"));
    EXPECT_EQ(server.timeout, kDefaultUpdateTimeout);
}

struct AddressCase {
    const char* setting;
    const char* versionList;  // empty when the setting must be refused
};

void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << '"' << c.setting << '"';
}

class ServerAddresses : public UpdateServerSettings,
                        public testing::WithParamInterface<AddressCase> {};

TEST_P(ServerAddresses, JoinTheFixedPathsOrAreRefused) {
    set("SoftwareUpdateServer", QString::fromUtf8(GetParam().setting));
    const UpdateServer server = updateServerFromSettings();
    const QString expected = QString::fromUtf8(GetParam().versionList);
    // No expected address marks a row that must be refused.
    if (expected.isEmpty()) {
        EXPECT_TRUE(server.error.logged.contains(QStringLiteral("is not an http or https address")))
            << server.error.logged.toStdString();
        EXPECT_TRUE(server.versionList.isEmpty());
        EXPECT_TRUE(server.discImage.isEmpty());
        EXPECT_TRUE(server.webPage.isEmpty());
    } else {
        EXPECT_EQ(server.error.logged, QString());
        EXPECT_EQ(server.versionList.toString(), expected);
    }
}

// The accepted rows show that a trailing slash makes no difference, a path such as /mirror/ is
// kept, surrounding blanks are trimmed, query and fragment are dropped, and scheme and host come
// out in lower case. The refused ones have another scheme, no scheme, no host or no text. A stored
// empty string is therefore an error, whereas a missing setting gives the default.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerAddresses,
    testing::Values(AddressCase{"https://updates.example.org",
                                "https://updates.example.org/rehearza/RehearzaVersionLeopard.xml"},
                    AddressCase{"https://updates.example.org/",
                                "https://updates.example.org/rehearza/RehearzaVersionLeopard.xml"},
                    AddressCase{"https://example.org/mirror/",
                                "https://example.org/mirror/rehearza/RehearzaVersionLeopard.xml"},
                    AddressCase{"  http://127.0.0.1:8080  ",
                                "http://127.0.0.1:8080/rehearza/RehearzaVersionLeopard.xml"},
                    AddressCase{"HTTPS://Updates.Example.org?x=1#top",
                                "https://updates.example.org/rehearza/RehearzaVersionLeopard.xml"},
                    AddressCase{"file:///etc", ""}, AddressCase{"ftp://example.org", ""},
                    AddressCase{"updates.example.org", ""}, AddressCase{"", ""},
                    AddressCase{"https://", ""}));

TEST_F(UpdateServerSettings, TimeoutIsInSecondsWithinReason) {
    // Fractions count, so "0.25" is 250 ms. Zero, negative, unreadable and huge values fall back
    // to the default instead of being clamped. "nan" does parse as a number, but it compares false
    // with any bound, so a range check has to be written to reject it.
    const std::pair<QVariant, std::chrono::milliseconds> cases[] = {
        {QStringLiteral("0.25"), std::chrono::milliseconds(250)},
        {QStringLiteral("45"), std::chrono::milliseconds(45000)},
        {QStringLiteral("0"), kDefaultUpdateTimeout},
        {QStringLiteral("-3"), kDefaultUpdateTimeout},
        {QStringLiteral("soon"), kDefaultUpdateTimeout},
        {QStringLiteral("1e9"), kDefaultUpdateTimeout},
        {QStringLiteral("nan"), kDefaultUpdateTimeout},
    };
    for (const auto& [setting, expected] : cases) {
        set("SoftwareUpdateTimeout", setting);
        EXPECT_EQ(updateServerFromSettings().timeout, expected) << setting.toString().toStdString();
    }
}

}  // namespace
}  // namespace rz
