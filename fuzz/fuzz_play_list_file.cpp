// The play-list file as the program finds it at start-up: any bytes under the name
// "Rehearza.xml". Whatever the reader takes from them must also survive the next save: the
// list written back and read again is the same list.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QDir>
#include <QFile>

#include "playlist/play_list_file.h"

namespace {

QString folder;

void removeFolder() {
    QDir(folder).removeRecursively();
}

bool sameEntry(const PlayListEntry& a, const PlayListEntry& b) {
    return a.track == b.track && a.artist == b.artist && a.album == b.album &&
           a.displayName == b.displayName && a.duration == b.duration &&
           a.timescale == b.timescale && a.bass == b.bass && a.treble == b.treble &&
           a.markA == b.markA && a.markB == b.markB;
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_play_list_file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every input is saved, and a save syncs: on a memory file system that costs nothing, so
    // the fuzzer's time goes to the reader rather than to the disk.
    const bool memory = QDir(QStringLiteral("/dev/shm")).isReadable();
    std::string name = memory ? "/dev/shm" : "/tmp";
    name += "/rehearza-fuzz-play-list.XXXXXX";
    if (::mkdtemp(name.data()) == nullptr) {
        fault("no temporary folder");
    }
    folder = QString::fromStdString(name);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString stored = folder + QStringLiteral("/Rehearza.xml");
    {
        QFile file(stored);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
                static_cast<qint64>(size)) {
            fault("the input could not be put in a file");
        }
    }
    const rz::PlayListFileContents read = rz::readPlayListFile(stored);
    if (read.missing || (read.problem.isEmpty() && (read.skipped != 0 || read.repaired != 0))) {
        fault("the reading contradicts itself");
    }

    const QString saved = folder + QStringLiteral("/saved.xml");
    QString error;
    if (!rz::writePlayListFile(saved, read.entries, &error)) {
        fault("what was read cannot be saved");
    }
    const rz::PlayListFileContents again = rz::readPlayListFile(saved);
    if (!again.problem.isEmpty() || again.entries.size() != read.entries.size()) {
        fault("the saved list does not read back whole");
    }
    for (qsizetype i = 0; i < read.entries.size(); ++i) {
        if (!sameEntry(read.entries[i], again.entries[i])) {
            fault("an entry changed between reading and saving");
        }
    }
    return 0;
}
