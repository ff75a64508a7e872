/*
 * Serves one client at a time. The constructor binds a loopback socket and starts a thread that
 * accepts a connection, waits for the request's headers, sends the body, closes the socket and
 * accepts the next. The destructor ends that loop from its own thread by raising stopping_ and
 * shutting both sockets down, so client_ holds the descriptor being served, or -1 between clients.
 */
#include "support/streaming_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace rz::test {
namespace {

bool sendAll(int socket, const char* bytes, size_t size) {
    while (size > 0) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a broken
        // connection into an error return; otherwise SIGPIPE would end the whole test process.
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;  // the client hung up
        }
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads until the blank line that ends a request's headers.
bool readRequest(int socket) {
    std::string received;
    char buffer[4096];
    // The whole text is searched again each time, since the blank line may arrive split between
    // two reads.
    while (received.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

}  // namespace

StreamingHttpServer::StreamingHttpServer(int64_t bodyBytes, int64_t chunkBytes)
    : bodyBytes_(bodyBytes), chunkBytes_(chunkBytes) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname() then reports.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("StreamingHttpServer");
        return;
    }
    // Set before the thread starts. After a failure it stays 0, which url() takes as not
    // listening.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StreamingHttpServer::~StreamingHttpServer() {
    stopping_ = true;
    // Wakes a blocked accept() and a blocked send().
    ::shutdown(listener_, SHUT_RDWR);
    if (const int client = client_.load(); client >= 0) {
        ::shutdown(client, SHUT_RDWR);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    ::close(listener_);
}

QUrl StreamingHttpServer::url(const QString& path) const {
    if (port_ == 0) {
        return {};
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

void StreamingHttpServer::serve() {
    while (!stopping_) {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        // Published before stopping_ is looked at, while the destructor sets stopping_ before it
        // reads client_. So either this thread sees the stop or the destructor sees the client to
        // shut down.
        client_ = client;
        if (!stopping_ && readRequest(client)) {
            stream(client);
        }
        client_ = -1;
        ::close(client);
    }
}

void StreamingHttpServer::stream(int client) {
    const bool endless = bodyBytes_ == kEndless;
    const std::string head =
        (endless ? std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n")
                 : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bodyBytes_) + "\r\n") +
        "Connection: close\r\n\r\n";
    if (!sendAll(client, head.data(), head.size())) {
        return;
    }
    const std::string chunk(static_cast<size_t>(chunkBytes_), '\0');
    char sizeLine[32];
    // Chunk sizes are written in hexadecimal: 65536 gives "10000".
    std::snprintf(sizeLine, sizeof sizeLine, "%llx\r\n",
                  static_cast<unsigned long long>(chunkBytes_));
    for (int64_t sent = 0; !stopping_ && (endless || sent < bodyBytes_);) {
        // A body of 10 bytes in chunks of 4 goes out as 4, 4 and 2.
        const size_t size =
            static_cast<size_t>(endless ? chunkBytes_ : std::min(chunkBytes_, bodyBytes_ - sent));
        if ((endless && !sendAll(client, sizeLine, std::char_traits<char>::length(sizeLine))) ||
            !sendAll(client, chunk.data(), size) || (endless && !sendAll(client, "\r\n", 2))) {
            return;
        }
        sent += static_cast<int64_t>(size);
    }
}

}  // namespace rz::test
