#include "update/bounded_fetch.h"

#include "update/body_unpacker.h"

#include <QNetworkRequest>

namespace rz {
namespace {

// Enough for a mirror or two; a loop of redirects ends quickly.
constexpr int kMaxRedirects = 5;
// How far Qt's network thread may read ahead of the sink. Unbounded, a server faster than this
// thread filled memory with gigabytes before the byte limit was even looked at. Each time it
// fills, the transfer pauses for a round between the threads, so a smaller bound slows a chunked
// body: 1 MiB keeps it near 80 MB/s on the loopback, more than most links bring.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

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
    : QObject(parent), network_(network), sink_(sink), maxBytes_(limits.maxBytes) {
    idle_.setSingleShot(true);
    idle_.setInterval(limits.idle);
    connect(&idle_, &QTimer::timeout, this,
            [this] { abort(said(QT_TR_NOOP("the update server did not answer in time"))); });
    if (limits.whole.count() > 0) {
        whole_.setSingleShot(true);
        connect(&whole_, &QTimer::timeout, this,
                [this] { abort(said(QT_TR_NOOP("the update server took too long to send it"))); });
        whole_.start(limits.whole);
    }
    get(url);
}

void BoundedFetch::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Redirects are followed here, each by a reply of its own: Qt's own following loses the
    // read-ahead bound on the way, and could not say why a redirect was refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Rehearza"));
    // Asked for here, packed bodies are left to us to unpack: Qt unpacks a whole read at once
    // and calls any failure, a corrupt body or a bomb alike, by the same name.
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    reply_ = network_.get(request);
    reply_->setParent(this);
    reply_->setReadBufferSize(kReadAheadBytes);
    redirect_ = QUrl();
    unpacker_.reset();
    idle_.start();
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
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (status >= 300 && status < 400 && target.isValid()) {
        redirect_ = reply_->url().resolved(target.toUrl());
        return;  // its body is a note for browsers, not the file
    }
    const QByteArray encoding = reply_->rawHeader("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate") {
        unpacker_ = std::make_unique<BodyUnpacker>();
    } else if (!encoding.isEmpty() && encoding != "identity") {
        abort(unpackFailure());
    }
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
    if (chunk.isEmpty() || !redirect_.isEmpty()) {
        return {};
    }
    wireBytes_ += chunk.size();
    const Reason error =
        unpacker_ != nullptr
            ? unpacker_->feed(chunk, [this](QByteArrayView piece) { return deliver(piece); })
            : deliver(chunk);
    if (error.isEmpty()) {
        emit progress(wireBytes_, expected_);
    }
    return error;
}

Reason BoundedFetch::deliver(QByteArrayView piece) {
    if (received_ + piece.size() > maxBytes_) {
        return said(QT_TR_NOOP("the server sent more than the %1 allowed"))
            .arg(sizeText(maxBytes_));
    }
    if (sink_.write(piece.data(), piece.size()) != piece.size()) {
        return said(QT_TR_NOOP("cannot write: %1")).arg(sink_.errorString());
    }
    received_ += piece.size();
    return {};
}

void BoundedFetch::transferEnded() {
    if (done_) {
        return;
    }
    if (reason_.isEmpty() && reply_->error() == QNetworkReply::NoError && !redirect_.isEmpty()) {
        const Reason refused = refusalOf(redirect_);
        if (refused.isEmpty()) {
            reply_->disconnect(this);
            reply_->deleteLater();
            ++redirects_;
            get(redirect_);
            return;
        }
        reason_ = refused;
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
    if (error.isEmpty() && unpacker_ != nullptr && !unpacker_->ended()) {
        error = unpackFailure();
    }
    if (error.isEmpty() && expected_ >= 0 && wireBytes_ != expected_) {
        error = said(QT_TR_NOOP("the transfer was cut off after %1 of %2 bytes"))
                    .arg(wireBytes_)
                    .arg(expected_);
    }
    reply_->deleteLater();
    emit finished(error);
}

Reason BoundedFetch::refusalOf(const QUrl& target) const {
    const QString scheme = target.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return said(QT_TR_NOOP("the update server redirected to an address that is not http(s)"));
    }
    if (reply_->url().scheme() == QLatin1String("https") && scheme == QLatin1String("http")) {
        return said(QT_TR_NOOP("the server redirected from https to plain http"));
    }
    if (redirects_ >= kMaxRedirects) {
        return said(QT_TR_NOOP("the update server redirected too many times"));
    }
    return {};
}

Reason BoundedFetch::failureOf(QNetworkReply::NetworkError code) const {
    switch (code) {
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
