#pragma once

// The temporary file that decoded sound spills to past the store's memory budget. It is unlinked
// from the moment it exists, so it never shows in a folder and is gone when closed, even after a
// crash.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rz::media {

class SpillFile {
public:
    // Any thread. A new empty file in $TMPDIR (or /tmp); empty when none can be made.
    static std::unique_ptr<SpillFile> create();

    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Any thread (positioned I/O: concurrent calls on different ranges are safe). All the bytes
    // or false (a full disk, a file-size limit).
    bool write(int64_t offset, const void* data, size_t bytes);
    bool read(int64_t offset, void* data, size_t bytes) const;

private:
    struct Key {
        explicit Key() = default;
    };

public:
    SpillFile(Key, int fd) : fd_(fd) {}

private:
    const int fd_;
};

}  // namespace rz::media
