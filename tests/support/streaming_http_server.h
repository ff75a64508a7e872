#pragma once

// An HTTP server on 127.0.0.1 that streams one long body on its own thread, as fast as the client
// takes it: a body of a given length, or an endless chunked one. Being off the client's thread,
// it keeps sending while the client's event loop is busy, as a real server does. Any thread.

#include <QUrl>

#include <atomic>
#include <cstdint>
#include <thread>

namespace rz::test {

class StreamingHttpServer {
public:
    static constexpr int64_t kEndless = -1;

    // Listens at once; every request gets `bodyBytes` of zeros (with a Content-Length), or with
    // kEndless a chunked body that never ends, in chunks of `chunkBytes`.
    StreamingHttpServer(int64_t bodyBytes, int64_t chunkBytes);
    ~StreamingHttpServer();
    StreamingHttpServer(const StreamingHttpServer&) = delete;
    StreamingHttpServer& operator=(const StreamingHttpServer&) = delete;

    // "http://127.0.0.1:PORT/" plus `path`; empty if it could not listen.
    QUrl url(const QString& path) const;

private:
    void serve();
    void stream(int client);

    const int64_t bodyBytes_;
    const int64_t chunkBytes_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace rz::test
