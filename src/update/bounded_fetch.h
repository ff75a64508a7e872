#pragma once

// One GET whose body goes to a sink as it arrives, refused past a byte limit, cut off when
// nothing arrives for a while, and never redirected from https to plain http. It runs on the
// thread of its network manager (the GUI thread here); Qt moves the bytes on its own thread and
// delivers them to us by queued signals, so no one waits.

#include "base/reason.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace rz {

class BodyUnpacker;

struct FetchLimits {
    qint64 maxBytes = 0;             // the most the body may hold
    std::chrono::milliseconds idle;  // the longest wait for the next byte
    // The longest the whole transfer may take; zero for no limit (a large file on a slow link
    // may rightly take hours as long as it keeps moving).
    std::chrono::milliseconds whole{0};
};

class BoundedFetch : public QObject {
    Q_OBJECT
public:
    // Starts at once. `sink` must outlive the fetch; it receives the body in order.
    BoundedFetch(QNetworkAccessManager& network, const QUrl& url, const FetchLimits& limits,
                 QIODevice& sink, QObject* parent = nullptr);
    ~BoundedFetch() override;

    // Stops the transfer; `finished` follows with `reason`.
    void abort(const Reason& reason);

signals:
    // The bytes as sent, packed if the server packed them; `total` is -1 while the server has
    // not said how long the body is.
    void progress(qint64 received, qint64 total);
    // Exactly once, possibly from inside abort(). `error` is empty when the whole body reached
    // the sink. A receiver that is done with the fetch disposes of it with deleteLater().
    void finished(const rz::Reason& error);

private:
    void get(const QUrl& url);  // one hop: the first address, or where a redirect points
    void headersArrived();
    void bodyArrived();
    Reason drain();  // moves what has arrived into the sink; returns why it could not
    Reason deliver(QByteArrayView piece);  // one piece of the body, unpacked
    void transferEnded();
    Reason refusalOf(const QUrl& target) const;  // why a redirect is not followed, if it is not
    Reason failureOf(QNetworkReply::NetworkError code) const;

    QNetworkAccessManager& network_;
    QPointer<QNetworkReply> reply_;
    QUrl redirect_;  // where the present reply points instead, if it is a redirect
    int redirects_ = 0;
    QIODevice& sink_;
    const qint64 maxBytes_;
    std::unique_ptr<BodyUnpacker> unpacker_;  // while the body comes packed
    qint64 wireBytes_ = 0;                    // as sent, packed or not
    qint64 received_ = 0;                     // as the sink gets them
    qint64 expected_ = -1;  // the Content-Length (of the packed bytes), once known
    QTimer idle_;           // restarted by every byte that arrives
    QTimer whole_;
    Reason reason_;  // why we stopped the transfer ourselves
    bool done_ = false;
};

}  // namespace rz
