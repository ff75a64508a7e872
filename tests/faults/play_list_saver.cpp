// play_list_saver FOLDER: saves the two big play lists into FOLDER/Rehearza.xml in turn, the
// second first, through the program's own save, until it is killed. Prints "ready" before the
// first save and "saved MICROSECONDS" after each, so that its killer can choose its moment.

#include <chrono>
#include <cstdio>

#include "faults/big_play_lists.h"
#include "playlist/play_list_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: play_list_saver FOLDER\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/Rehearza.xml");
    const QList<PlayListEntry> lists[] = {rz::test::bigPlayList(1), rz::test::bigPlayList(2)};
    std::printf("ready\n");
    std::fflush(stdout);
    for (int turn = 1;; turn = 1 - turn) {
        const auto started = std::chrono::steady_clock::now();
        QString error;
        if (!rz::writePlayListFile(path, lists[turn], &error)) {
            std::fprintf(stderr, "play_list_saver: %s\n", qPrintable(error));
            return 1;
        }
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
        std::printf("saved %lld\n", static_cast<long long>(took.count()));
        std::fflush(stdout);
    }
}
