#pragma once

// A small memory file system (tmpfs) mounted over a folder for the life of the object, to be
// filled to its last bytes; only root may mount one, and error() then says why not.

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace rz::test {

// 256 KiB over `folder`, which it makes when missing.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        if (::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") !=
            0) {
            error_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (error_.empty()) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    const std::string& error() const { return error_; }

    // A file of its own takes all the room but `bytesLeft`.
    void fillLeaving(off_t bytesLeft) const {
        const int fd = ::open((folder_ + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'x');
        off_t size = 0;
        for (ssize_t n = 0; (n = ::write(fd, block.data(), block.size())) > 0;) {
            size += n;
        }
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(size - bytesLeft, 0)), 0);
        ::close(fd);
    }
    void empty() const { ::unlink((folder_ + "/filler").constData()); }

private:
    QByteArray folder_;
    std::string error_;
};

}  // namespace rz::test
