/*
 * Answers HTTP requests on a loopback port with canned responses, in plain text or over TLS, and
 * makes the throwaway certificate that the TLS form can use. A new connection goes from accept to
 * readRequest, which gathers bytes per socket in pending_ until the headers are complete, notes
 * the path, looks it up in routes_ and hands the response to respond, or to trickle for a slow
 * body. All of it runs on Qt signals and timers, so nothing is answered unless an event loop is
 * running. listen must succeed before base gives a usable address.
 */
#include "support/http_test_server.h"

#include "support/media_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace rz::test {
namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

HttpTestServer::HttpTestServer() : server_(std::make_unique<QTcpServer>()) {
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::accept);
}

HttpTestServer::HttpTestServer(const QSslCertificate& certificate, const QSslKey& key)
    : secure_(true) {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients bring no certificate
    server->setSslConfiguration(configuration);
    server_ = std::move(server);
    // A TLS server queues a connection only once its handshake is done.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::accept);
}

HttpTestServer::~HttpTestServer() {
    // Connections still open would report their end to this half-destroyed object.
    for (QTcpSocket* socket : server_->findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
    }
    server_.reset();
}

bool HttpTestServer::listen() {
    if (!server_->listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "cannot listen: " << server_->errorString().toStdString();
        return false;
    }
    return true;
}

// The port is the one the system picked in listen, so this is read after it. The host is the
// numeric address, which is also the name the test certificate is issued for.
QUrl HttpTestServer::base() const {
    QUrl url;
    url.setScheme(secure_ ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(server_->serverPort());
    return url;
}

// A second call for the same path replaces the first response. The path is compared with the whole
// request target, so a query string is part of it.
void HttpTestServer::route(const QByteArray& path, const CannedResponse& response) {
    routes_[path] = response;
}

void HttpTestServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        // Sockets are children of the server and go with it.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Drops any half-received request with its socket, so that a later socket at the same
            // address does not start with old bytes. The deletion is deferred because this runs
            // inside the socket's own signal.
            pending_.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before readyRead was connected raise no new signal by themselves, so
        // they are read here.
        if (socket->bytesAvailable() > 0) {
            readRequest(socket);
        }
    }
}

void HttpTestServer::readRequest(QTcpSocket* socket) {
    QByteArray& received = pending_[socket];
    received += socket->readAll();
    if (!received.contains("\r\n\r\n")) {
        return;  // the headers are not all here yet
    }
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    // The next request on this socket starts from an empty buffer; whatever followed the headers
    // in the same read is dropped.
    received.clear();
    const QByteArray path = requestLine.size() >= 2 ? requestLine[1] : QByteArray();
    // Noted before the lookup, so unknown paths and requests left unanswered are listed too.
    requests_.append(path);
    CannedResponse response;
    if (const auto found = routes_.constFind(path); found != routes_.constEnd()) {
        response = *found;
    } else {
        response.status = 404;
        response.body = "no such file";
    }
    if (!response.answer) {
        return;
    }
    if (response.delayMs > 0) {
        // With the socket as context, the timer lapses if the socket is destroyed first. The
        // response is captured by value, since the local one is gone by then.
        QTimer::singleShot(response.delayMs, socket,
                           [this, socket, response] { respond(socket, response); });
    } else {
        respond(socket, response);
    }
}

void HttpTestServer::respond(QTcpSocket* socket, const CannedResponse& response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    // The announced length is independent of what is sent: a 100-byte body with sendBytes 40 still
    // claims 100. A negative contentLength leaves the header out.
    const qint64 length = response.contentLength.value_or(response.body.size());
    if (length >= 0) {
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray body =
        response.sendBytes < 0 ? response.body : response.body.left(response.sendBytes);
    if (response.trickleMs > 0) {
        trickle(socket, body, 0, response);
        return;
    }
    socket->write(body);
    if (response.hangUp) {
        socket->disconnectFromHost();  // after what was written has gone out
    }
}

// Sends one byte per timer tick. With three bytes and trickleMs 50, the writes come at about 0, 50
// and 100 ms, and the hang-up, if asked for, at 150.
void HttpTestServer::trickle(QTcpSocket* socket, const QByteArray& body, qsizetype next,
                             const CannedResponse& response) {
    if (next >= body.size()) {
        if (response.hangUp) {
            socket->disconnectFromHost();
        }
        return;
    }
    socket->write(body.mid(next, 1));
    QTimer::singleShot(response.trickleMs, socket, [this, socket, body, next, response] {
        trickle(socket, body, next + 1, response);
    });
}

std::optional<TestCertificate> makeTestCertificate(const std::string& folder) {
    const std::string keyPath = folder + "/key.pem";
    const std::string certificatePath = folder + "/certificate.pem";
    const ToolResult made = runTool(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", keyPath, "-out", certificatePath, "-days", "2", "-subj",
         "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        std::chrono::seconds(30));
    if (made.exitCode != 0) {
        ADD_FAILURE() << "openssl: " << made.output;
        return std::nullopt;
    }
    QFile keyFile(QString::fromStdString(keyPath));
    QFile certificateFile(QString::fromStdString(certificatePath));
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read what openssl made in " << folder;
        return std::nullopt;
    }
    // The key is read as elliptic-curve to match the type openssl was asked for. Unparsable PEM
    // gives null objects rather than an error, hence the check below.
    TestCertificate result{QSslCertificate(&certificateFile, QSsl::Pem),
                           QSslKey(&keyFile, QSsl::Ec, QSsl::Pem)};
    if (result.certificate.isNull() || result.key.isNull()) {
        ADD_FAILURE() << "openssl made an unreadable certificate or key";
        return std::nullopt;
    }
    return result;
}

}  // namespace rz::test
