// The window in the user's language: the translation chosen from LANGUAGE (the test machine has
// no German locale, so nothing else may be needed), Qt's own texts in the same language, the
// English texts unchanged without one, and the shipped translations current and complete.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QXmlStreamReader>

#include "app/translations.h"
#include "media/movie/qt_movie.h"
#include "support/interface_fixture.h"
#include "support/standard_error_capture.h"
#include "update/software_updater.h"

namespace {

struct LanguageCase {
    const char* name;
    const char* language;  // LANGUAGE; empty: unset
    const char* fileMenu;
    const char* qtCancel;       // a standard button, from Qt's own translations
    const char* counts[4];      // below the play list for 0, 1, 2 and 21 tracks
    const char* format;         // the track information's format of a mono float WAV file
    const char* updateFailure;  // the update panel on a server address that is not the web's
};

const LanguageCase kLanguages[] = {
    {"NoLanguage",
     "",
     "&File",
     "Cancel",
     {"0 items", "1 Track", "2 items", "21 items"},
     "Linear PCM, Mono, 8.000 kHz, 32-bit float",
     "Unable to check for a new version of Rehearza: the update server address \"file:///etc\" "
     "is not an http or https address."},
    {"German",
     "de",
     "&Datei",
     "Abbrechen",
     {"0 Titel", "1 Titel", "2 Titel", "21 Titel"},
     "Linear PCM, Mono, 8.000 kHz, 32 Bit Gleitkomma",
     "Es konnte nicht nach einer neuen Version von Rehearza gesucht werden: die Adresse des "
     "Update-Servers \u201efile:///etc\u201c ist keine http- oder https-Adresse."},
    // The first language with a translation wins, and Qt's texts follow it, not French.
    {"FrenchThenGerman",
     "fr:de",
     "&Datei",
     "Abbrechen",
     {"0 Titel", "1 Titel", "2 Titel", "21 Titel"},
     "Linear PCM, Mono, 8.000 kHz, 32 Bit Gleitkomma",
     "Es konnte nicht nach einer neuen Version von Rehearza gesucht werden: die Adresse des "
     "Update-Servers \u201efile:///etc\u201c ist keine http- oder https-Adresse."},
    // English asked for before German stays English.
    {"EnglishThenGerman",
     "en_GB:de",
     "&File",
     "Cancel",
     {"0 items", "1 Track", "2 items", "21 items"},
     "Linear PCM, Mono, 8.000 kHz, 32-bit float",
     "Unable to check for a new version of Rehearza: the update server address \"file:///etc\" "
     "is not an http or https address."},
};

void PrintTo(const LanguageCase& language, std::ostream* out) {
    *out << "LANGUAGE=" << language.language;
}

class TranslationTest : public rz::test::InterfaceTest,
                        public testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        // QLocale reads a LANGUAGE once per process and keeps it; ctest runs each case in a
        // process of its own, and a run of them all in one process checks only the first.
        static bool languageRead = false;
        if (languageRead) {
            GTEST_SKIP() << "LANGUAGE was read already in this process";
        }
        languageRead = *GetParam().language != '\0';
        // C everywhere, as on a machine without German locales: LANGUAGE alone decides.
        qputenv("LC_ALL", "C");
        qputenv("LANG", "C");
        if (*GetParam().language != '\0') {
            qputenv("LANGUAGE", GetParam().language);
        } else {
            qunsetenv("LANGUAGE");
        }
        // In place of the English ones the test main installed, what the program installs.
        removeTranslations();
        rz::installTranslations(*qApp, QLocale::system());
    }
    void TearDown() override {
        stop();
        removeTranslations();
        qunsetenv("LANGUAGE");
    }
    // A translator leaves the application as it is destroyed.
    static void removeTranslations() {
        qDeleteAll(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly));
    }

    // Starts the player on a stored play list of `n` tracks.
    void startWithTracks(int n) {
        QByteArray list =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>";
        for (int i = 0; i < n; ++i) {
            list += QStringLiteral(
                        "<dict><key>track</key><string>/music/%1.wav</string><key>displayName</key>"
                        "<string>%1</string><key>duration</key><integer>600</integer>"
                        "<key>timescale</key><integer>600</integer><key>bass</key>"
                        "<integer>128</integer><key>treble</key><integer>128</integer></dict>")
                        .arg(i)
                        .toUtf8();
        }
        QDir().mkpath(home_.supportFolder());
        writeFile(listFile(), list + "</array></plist>");
        start();
    }
};

TEST_P(TranslationTest, WindowSpeaksTheFirstLanguageWithATranslation) {
    const LanguageCase& want = GetParam();
    startWithTracks(0);
    auto* fileMenu = c().mainWindow->findChild<QMenu*>(QStringLiteral("menuFile"));
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->title().toStdString(), want.fileMenu);

    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), want.qtCancel);

    const int counts[] = {0, 1, 2, 21};
    for (size_t i = 0; i < std::size(counts); ++i) {
        startWithTracks(counts[i]);
        EXPECT_EQ(c().trackTotal->text().toStdString(), want.counts[i]) << counts[i] << " tracks";
    }

    const std::string wav = home_.path().toStdString() + "/float.wav";
    rz::test::makeTone(wav, 440, 0.2, 8000, 1, 0.5, {"-c:a", "pcm_f32le"});
    std::string error;
    const auto movie = rz::media::QTMovie::movieWithFile(wav, &error);
    ASSERT_TRUE(movie) << error;
    EXPECT_THAT(movie->trackFormatSummaries(), testing::ElementsAre(want.format));
}

// A reason the user reads in their language goes to the system log in English.
TEST_P(TranslationTest, TheLogStaysEnglish) {
    QSettings(QStringLiteral("Rehearza"), QStringLiteral("Rehearza"))
        .setValue(QStringLiteral("SoftwareUpdateServer"), QStringLiteral("file:///etc"));
    rz::test::StandardErrorCapture log;
    rz::SoftwareUpdater updater(nullptr);
    updater.initManual();  // the address is refused before anything is fetched

    QLabel* message = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* label = window->findChild<QLabel*>(QStringLiteral("updateMsg"));
            label != nullptr && window->isVisible()) {
            message = label;
        }
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), GetParam().updateFailure);
    EXPECT_THAT(log.text(), testing::HasSubstr("checkForUpdate: Unable to check for a new version: "
                                               "the update server address \"file:///etc\" is "
                                               "not an http or https address."));
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<LanguageCase>& param) {
                             return std::string(param.param.name);
                         });

// Each message of a translation file, as lupdate leaves it.
struct Message {
    QString source;
    QStringList translations;  // one, or one per plural form
    bool unfinished = false;
};

QList<Message> messagesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QList<Message> messages;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("message")) {
            messages.append(Message{});
        } else if (xml.name() == QLatin1String("source")) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            messages.last().unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            messages.last().translations.append(
                xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (xml.name() == QLatin1String("numerusform")) {
            messages.last().translations.append(xml.readElementText());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return messages;
}

// lupdate run again over the sources finds nothing new and nothing gone: every text of the
// interface is in the files, and every one of German is translated.
TEST(TranslationFiles, AreCurrentAndComplete) {
    const QString folder = QStringLiteral(REHEARZA_SOURCE_DIR "/src/app/translations/");
    const rz::test::TempDir scratch;
    for (const char* name : {"rehearza_de.ts", "rehearza_en.ts"}) {
        const QString committed = folder + QLatin1String(name);
        const QString copy =
            QString::fromStdString(scratch.path()) + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(QFile::copy(committed, copy));
        QStringList arguments = {
            QStringLiteral("-locations"),   QStringLiteral("none"),
            QStringLiteral("-no-obsolete"), QStringLiteral("-extensions"),
            QStringLiteral("cpp,h,ui"),     QStringLiteral(REHEARZA_SOURCE_DIR "/src"),
            QStringLiteral("-ts"),          copy};
        if (QLatin1String(name) == QLatin1String("rehearza_en.ts")) {
            arguments.prepend(QStringLiteral("-pluralonly"));
        }
        QProcess lupdate;
        lupdate.start(QStringLiteral(REHEARZA_LUPDATE), arguments);
        ASSERT_TRUE(lupdate.waitForFinished(60000)) << name;
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

        QFile before(committed);
        QFile after(copy);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly) && after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before.readAll())
            << name << " is behind the sources: build the target update_translations";

        const QList<Message> messages = messagesOf(committed);
        EXPECT_FALSE(messages.isEmpty()) << name;
        for (const Message& message : messages) {
            EXPECT_FALSE(message.unfinished) << name << ": " << message.source.toStdString();
            for (const QString& text : message.translations) {
                EXPECT_FALSE(text.trimmed().isEmpty())
                    << name << ": " << message.source.toStdString();
            }
        }
    }
}

}  // namespace
