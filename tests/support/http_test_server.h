#pragma once

// A real HTTP server on 127.0.0.1, in the test's own process and event loop, answering each
// path with a canned response: whole, cut off, stalled, late or never. Plain HTTP, or HTTPS
// with a certificate the test made. GUI thread.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <optional>

class QTcpSocket;

namespace rz::test {

struct CannedResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // beyond Content-Length and Connection
    // The Content-Length to announce: the body's size unless set; a negative value sends no
    // Content-Length, so that the body ends when the connection closes.
    std::optional<qint64> contentLength;
    qint64 sendBytes = -1;  // send only the first bytes of the body; -1 sends all of it
    bool answer = true;     // false: read the request and never say anything
    bool hangUp = true;     // false: keep the connection open once the bytes are sent
    int delayMs = 0;        // wait this long before answering
    int trickleMs = 0;      // send the body one byte at a time, this far apart

    static CannedResponse ok(const QByteArray& body) {
        CannedResponse response;
        response.body = body;
        return response;
    }
    static CannedResponse silent() {
        CannedResponse response;
        response.answer = false;
        return response;
    }
    static CannedResponse redirect(const QUrl& to) {
        CannedResponse response;
        response.status = 302;
        response.headers.append({"Location", to.toEncoded()});
        return response;
    }
    CannedResponse announcing(qint64 length) const {
        CannedResponse response = *this;
        response.contentLength = length;
        return response;
    }
    CannedResponse sendingOnly(qint64 bytes) const {
        CannedResponse response = *this;
        response.sendBytes = bytes;
        return response;
    }
    CannedResponse keepingOpen() const {
        CannedResponse response = *this;
        response.hangUp = false;
        return response;
    }
    CannedResponse trickling(int milliseconds) const {
        CannedResponse response = *this;
        response.trickleMs = milliseconds;
        return response;
    }
    CannedResponse after(int milliseconds) const {
        CannedResponse response = *this;
        response.delayMs = milliseconds;
        return response;
    }
};

class HttpTestServer : public QObject {
public:
    // Plain HTTP.
    HttpTestServer();
    // HTTPS with this certificate and key.
    HttpTestServer(const QSslCertificate& certificate, const QSslKey& key);
    ~HttpTestServer() override;

    // Listens on 127.0.0.1 at a free port; false (with the reason in the test log) if it cannot.
    bool listen();
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    QUrl base() const;
    void route(const QByteArray& path, const CannedResponse& response);
    // The paths asked for, in order.
    const QList<QByteArray>& requests() const { return requests_; }

private:
    void accept();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const CannedResponse& response);
    void trickle(QTcpSocket* socket, const QByteArray& body, qsizetype next,
                 const CannedResponse& response);

    std::unique_ptr<QTcpServer> server_;
    bool secure_ = false;
    QMap<QByteArray, CannedResponse> routes_;
    QList<QByteArray> requests_;
    QMap<QTcpSocket*, QByteArray> pending_;  // what each connection has sent so far
};

// A self-signed certificate for 127.0.0.1 made by the openssl command line in `folder`.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};
std::optional<TestCertificate> makeTestCertificate(const std::string& folder);

}  // namespace rz::test
