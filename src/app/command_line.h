#pragma once

// The program's command line: "rehearza [options] [FILE...]". --help and --version are answered
// before there is any window, so that they work with no display; every other argument is read
// once QApplication has taken its own options (-platform and the like) out. GUI thread.

#include <optional>

#include <QStringList>

namespace rz {

// The exit status when --help or --version was asked for and answered on standard output;
// nothing when the program should start. Needs no QApplication, and makes none.
std::optional<int> answerHelpOrVersion(int argc, char* argv[]);

struct CommandLine {
    QStringList files;  // as given, in their order
    QString error;      // an option the program does not know, or empty
};

// The arguments QApplication left, read as files and options.
CommandLine readCommandLine(const QStringList& arguments);

// The arguments whose bytes are not UTF-8, as QCoreApplication::arguments() gives them (with
// U+FFFD for what could not be read); such a name no longer leads to its file. A name that
// holds U+FFFD itself is valid and is not among them.
QStringList undecodableArguments(int argc, char* argv[]);

}  // namespace rz
