#include "update/bounded_fetch.h"

#include <QNetworkRequest>

namespace rz {
namespace {

// Enough for a mirror or two; a loop of redirects ends quickly.
constexpr int kMaxRedirects = 5;

// A reason of the fetch, in English for the log and in the user's language for the panel; its
// text is marked for lupdate with QT_TR_NOOP where it is written.
Reason said(const char* text) {
    return Reason::translated(BoundedFetch::staticMetaObject.className(), text);
}

QString sizeText(qint64 bytes) {
    return bytes >= (qint64{1} << 30)   ? QStringLiteral("%1 GiB").arg(bytes >> 30)
           : bytes >= (qint64{1} << 20) ? QStringLiteral("%1 MiB").arg(bytes >> 20)
                                        : QStringLiteral("%1 KiB").arg(bytes >> 10);
}

}  // namespace

BoundedFetch::BoundedFetch(QNetworkAccessManager& network, const QUrl& url,
                           const FetchLimits& limits, QIODevice& sink, QObject* parent)
    : QObject(parent), sink_(sink), maxBytes_(limits.maxBytes) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Rehearza"));
    reply_ = network.get(request);
    reply_->setParent(this);

    idle_.setSingleShot(true);
    idle_.setInterval(limits.idle);
    connect(&idle_, &QTimer::timeout, this,
            [this] { abort(said(QT_TR_NOOP("the update server did not answer in time"))); });
    idle_.start();
    if (limits.whole.count() > 0) {
        whole_.setSingleShot(true);
        connect(&whole_, &QTimer::timeout, this,
                [this] { abort(said(QT_TR_NOOP("the update server took too long to send it"))); });
        whole_.start(limits.whole);
    }

    connect(reply_, &QNetworkReply::metaDataChanged, this, &BoundedFetch::headersArrived);
    connect(reply_, &QNetworkReply::readyRead, this, &BoundedFetch::bodyArrived);
    connect(reply_, &QNetworkReply::finished, this, &BoundedFetch::transferEnded);
}

BoundedFetch::~BoundedFetch() {
    if (reply_ != nullptr) {
        // Dying mid-transfer: no signal may reach a half-destroyed object.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void BoundedFetch::abort(const Reason& reason) {
    if (done_ || reply_ == nullptr) {
        return;
    }
    if (reason_.isEmpty()) {
        reason_ = reason;
    }
    // The reply answers with `finished`, which ends the fetch.
    reply_->abort();
}

void BoundedFetch::headersArrived() {
    idle_.start();
    // Headers may come more than once (after a redirect); only the latest ones count.
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    expected_ = length.isValid() ? length.toLongLong() : -1;
    if (expected_ > maxBytes_) {
        abort(said(QT_TR_NOOP("the server offers %1, more than the %2 allowed"))
                  .arg(sizeText(expected_), sizeText(maxBytes_)));
    }
}

void BoundedFetch::bodyArrived() {
    idle_.start();
    const Reason error = drain();
    if (!error.isEmpty()) {
        abort(error);
    }
}

Reason BoundedFetch::drain() {
    const QByteArray chunk = reply_->readAll();
    if (chunk.isEmpty()) {
        return {};
    }
    if (received_ + chunk.size() > maxBytes_) {
        return said(QT_TR_NOOP("the server sent more than the %1 allowed"))
            .arg(sizeText(maxBytes_));
    }
    if (sink_.write(chunk) != chunk.size()) {
        return said(QT_TR_NOOP("cannot write: %1")).arg(sink_.errorString());
    }
    received_ += chunk.size();
    emit progress(received_, expected_);
    return {};
}

void BoundedFetch::transferEnded() {
    if (done_) {
        return;
    }
    done_ = true;
    idle_.stop();
    whole_.stop();
    Reason error = reason_;
    if (error.isEmpty() && reply_->error() != QNetworkReply::NoError) {
        error = failureOf(reply_->error());
    }
    if (error.isEmpty()) {
        error = drain();  // whatever came with the end of the transfer
    }
    if (error.isEmpty() && expected_ >= 0 && received_ != expected_) {
        error = said(QT_TR_NOOP("the transfer was cut off after %1 of %2 bytes"))
                    .arg(received_)
                    .arg(expected_);
    }
    reply_->deleteLater();
    emit finished(error);
}

Reason BoundedFetch::failureOf(QNetworkReply::NetworkError code) const {
    switch (code) {
        case QNetworkReply::InsecureRedirectError:
            return said(QT_TR_NOOP("the server redirected from https to plain http"));
        case QNetworkReply::TimeoutError:
            return said(QT_TR_NOOP("the update server did not answer in time"));
        case QNetworkReply::RemoteHostClosedError:
            return said(QT_TR_NOOP("the update server closed the connection early"));
        default:
            break;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        return said(QT_TR_NOOP("the update server answered %1 %2"))
            .arg(status.toInt())
            .arg(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    return Reason::as(reply_->errorString());
}

}  // namespace rz
