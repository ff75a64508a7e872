#include "media/common/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <string>

namespace rz::media {

std::string SpillFile::folder() {
    // The user's cache, never /tmp: on many systems that is RAM, and a spill is large.
    return (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/Rehearza"))
        .toStdString();
}

std::unique_ptr<SpillFile> SpillFile::create() {
    const std::string folder = SpillFile::folder();
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        return nullptr;
    }
    // O_TMPFILE makes a file with no name at all; where the file system cannot, a named file is
    // unlinked at once.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = folder + "/rehearza-sound-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        ::unlink(name.c_str());
    }
    return std::make_unique<SpillFile>(Key{}, fd);
}

SpillFile::~SpillFile() {
    ::close(fd_);
}

bool SpillFile::write(int64_t offset, const void* data, size_t bytes) {
    const auto* from = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t done = ::pwrite(fd_, from, bytes, offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        from += done;
        offset += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}

bool SpillFile::read(int64_t offset, void* data, size_t bytes) const {
    auto* to = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t done = ::pread(fd_, to, bytes, offset);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        to += done;
        offset += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}

}  // namespace rz::media
