#include "update/body_unpacker.h"

#include <zlib.h>

#include <array>

namespace rz {
namespace {

// Zlib's window size plus 32: the stream may be gzip or zlib (HTTP's "deflate"), told apart by
// its header.
constexpr int kAnyHeader = MAX_WBITS + 32;
// The largest piece handed on at once.
constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

struct BodyUnpacker::Stream {
    z_stream z{};
    bool ready = false;
    std::array<Bytef, kPieceBytes> piece{};
};

Reason unpackFailure() {
    return Reason::translated(
        "rz::BoundedFetch",
        QT_TRANSLATE_NOOP("rz::BoundedFetch",
                          "the update server sent data that could not be unpacked"));
}

BodyUnpacker::BodyUnpacker() : stream_(std::make_unique<Stream>()) {
    stream_->ready = inflateInit2(&stream_->z, kAnyHeader) == Z_OK;
}

BodyUnpacker::~BodyUnpacker() {
    if (stream_->ready) {
        inflateEnd(&stream_->z);
    }
}

Reason BodyUnpacker::feed(QByteArrayView packed, const Taker& take) {
    z_stream& z = stream_->z;
    if (!stream_->ready) {
        return unpackFailure();
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    while (z.avail_in > 0) {
        if (ended_) {
            // Another gzip member may follow the first; one that is not gzip fails below.
            inflateReset(&z);
            ended_ = false;
        }
        z.next_out = stream_->piece.data();
        z.avail_out = static_cast<uInt>(stream_->piece.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return unpackFailure();
        }
        const size_t made = stream_->piece.size() - z.avail_out;
        if (made > 0) {
            const Reason refused = take(QByteArrayView(
                reinterpret_cast<const char*>(stream_->piece.data()), qsizetype(made)));
            if (!refused.isEmpty()) {
                return refused;
            }
        }
        ended_ = result == Z_STREAM_END;
        if (result == Z_BUF_ERROR && made == 0) {
            break;  // all of the input is taken in and waits for more
        }
    }
    return {};
}

}  // namespace rz
