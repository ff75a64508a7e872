#pragma once

// A temporary file for decoded sound too long to hold in memory (a track to be read backwards).
// It is unlinked from the moment it exists, so it never shows in a folder and is gone when
// closed, even after a crash.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rz::media {

class SpillFile {
public:
    // Any thread. A new empty file in the user's cache folder, folder(); empty when none can be
    // made.
    static std::unique_ptr<SpillFile> create();
    // Any thread. "Rehearza" in the user's cache folder ($XDG_CACHE_HOME or ~/.cache).
    static std::string folder();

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
