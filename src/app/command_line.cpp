#include "app/command_line.h"

#include "app/translations.h"

#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUtf8StringView>

namespace rz {
namespace {

struct Parser {
    Parser() {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine",
            "A player for musicians who learn music by ear: slow down, loop "
            "and transpose audio and video files."));
        parser.addPositionalArgument(
            QCoreApplication::translate("CommandLine", "files", "what --help calls the arguments"),
            QCoreApplication::translate("CommandLine",
                                        "Audio or video files to add to the play list; a "
                                        "running Rehearza is handed them."),
            QCoreApplication::translate("CommandLine", "[FILE...]"));
        // Qt's own options are single-dash words ("-platform"): read whole, not as letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    }

    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
};

}  // namespace

std::optional<int> answerHelpOrVersion(int argc, char* argv[]) {
    // A core application needs no display; it goes before the program's QApplication comes.
    const auto core = std::make_unique<QCoreApplication>(argc, argv);
    // The help in the user's language, as the window will be.
    installTranslations(*core, QLocale::system());
    Parser reading;
    // Errors wait for readCommandLine: an unknown option here may be one of QApplication's.
    reading.parser.parse(QCoreApplication::arguments());
    if (reading.parser.isSet(reading.help)) {
        std::fputs(qPrintable(reading.parser.helpText()), stdout);
        return 0;
    }
    if (reading.parser.isSet(reading.version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

CommandLine readCommandLine(const QStringList& arguments) {
    Parser reading;
    CommandLine line;
    if (!reading.parser.parse(arguments)) {
        line.error = reading.parser.errorText();
        return line;
    }
    line.files = reading.parser.positionalArguments();
    return line;
}

QStringList undecodableArguments(int argc, char* argv[]) {
    QStringList names;
    for (int i = 1; i < argc; ++i) {
        if (!QUtf8StringView(argv[i]).isValidUtf8()) {
            names.append(QString::fromLocal8Bit(argv[i]));
        }
    }
    return names;
}

}  // namespace rz
