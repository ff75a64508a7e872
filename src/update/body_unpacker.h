#pragma once

// Unpacks a body that the server packed with gzip or deflate, as its bytes arrive, in pieces of
// a bounded size: a few packed kilobytes may stand for gigabytes, so nothing here holds more
// than one piece. GUI thread (the fetch's).

#include <QByteArrayView>

#include "base/reason.h"

#include <functional>
#include <memory>

namespace rz {

class BodyUnpacker {
public:
    // Receives each unpacked piece in order; a non-empty answer stops the unpacking with it.
    using Taker = std::function<Reason(QByteArrayView piece)>;

    BodyUnpacker();
    ~BodyUnpacker();
    BodyUnpacker(const BodyUnpacker&) = delete;
    BodyUnpacker& operator=(const BodyUnpacker&) = delete;

    // Unpacks `packed`, handing the result to `take`; returns why it stopped, or empty.
    Reason feed(QByteArrayView packed, const Taker& take);
    // Whether the packed stream has come to its proper end.
    bool ended() const { return ended_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool ended_ = false;
};

// The reason a fetch gives for packed bytes that do not unpack.
Reason unpackFailure();

}  // namespace rz
