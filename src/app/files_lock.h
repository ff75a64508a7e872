#pragma once

// Only one running player writes the files of the application-support folder. A second one
// that could not hand its files to the first (no session bus) runs on its own, and would
// otherwise write its stale copy of the play list and the window frame over the first one's
// at its end. The lock is a file beside them, taken at start and let go at the end; one left
// by a process that died is taken over. GUI thread.

#include <memory>

class QLockFile;

namespace rz {

class FilesLock {
public:
    // Takes the lock, creating the folder; logs one line when another process holds it.
    FilesLock();
    ~FilesLock();
    FilesLock(const FilesLock&) = delete;
    FilesLock& operator=(const FilesLock&) = delete;

    bool held() const { return held_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace rz
