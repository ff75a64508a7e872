// The memory a disc-image download takes: 1 GiB from a server on 127.0.0.1, streamed to a file,
// with the peak resident memory measured above the program's idle level.

#include "support/media_fixtures.h"
#include "support/streaming_http_server.h"
#include "update/bounded_fetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QSaveFile>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int64_t kBodyBytes = int64_t{1} << 30;  // the most a disc image may be
constexpr int64_t kChunkBytes = 1 << 20;          // a server's write size that once ran away

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;  // given in kB
        }
    }
    return -1;
}

// Makes the peak resident memory start again from the present level.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    rz::test::TempDir folder;
    rz::test::StreamingHttpServer server(kBodyBytes, kChunkBytes);
    QNetworkAccessManager network;
    QSaveFile file(QString::fromStdString(folder.file("image.dmg")));
    if (server.url(QString()).isEmpty() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_download: no server or no file\n");
        return 1;
    }
    resetPeak();
    const double idle = statusMegabytes("VmRSS");
    QString error;
    {
        rz::BoundedFetch fetch(network, server.url(QStringLiteral("/image.dmg")),
                               rz::FetchLimits{kBodyBytes, std::chrono::seconds(30)}, file);
        QEventLoop loop;
        QObject::connect(&fetch, &rz::BoundedFetch::finished, &loop, [&](const rz::Reason& why) {
            error = why.logged;
            loop.quit();
        });
        loop.exec();
    }
    const double peak = statusMegabytes("VmHWM") - idle;
    const bool whole = error.isEmpty() && file.size() == kBodyBytes;
    if (!whole) {
        std::fprintf(stderr, "bench_download: %s\n", qPrintable(error));
    }
    std::printf("download 1 GiB from 127.0.0.1: peak memory above idle\t%s\t-\t<= 64 MB\n",
                whole ? (std::to_string(static_cast<int>(peak + 0.5)) + " MB").c_str() : "failed");
    return whole ? 0 : 1;
}
