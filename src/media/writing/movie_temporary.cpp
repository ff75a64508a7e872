#include "media/writing/movie_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

namespace rz::media {

namespace {

constexpr size_t kHexDigits = 16;  // 64 random bits: a clash of names is all but impossible
// An export writes its temporary all the time, from the first packet to the rename; one left
// unchanged this long belongs to an export that was killed (opening and the first piece of
// stretching take seconds, not minutes).
constexpr time_t kStaleAfterSeconds = 10 * 60;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<16 hex digits>.<target>"
bool isTemporaryOf(const char* name, const std::string& target) {
    const size_t length = std::strlen(name);
    if (length != 1 + kHexDigits + 1 + target.size() || name[0] != '.' ||
        name[1 + kHexDigits] != '.' || target != name + 2 + kHexDigits) {
        return false;
    }
    for (size_t i = 1; i <= kHexDigits; ++i) {
        if (std::strchr("0123456789abcdef", name[i]) == nullptr) {
            return false;
        }
    }
    return true;
}

// Only our own regular files of the pattern, unchanged for long: a running export's
// temporary, another user's file, or a link or device of such a name is not ours to remove.
void removeStaleTemporaries(int folder, const std::string& target) {
    const int listing = ::dup(folder);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return;
    }
    const time_t staleBefore = std::time(nullptr) - kStaleAfterSeconds;
    while (const dirent* entry = ::readdir(entries)) {
        struct stat status {};
        if (isTemporaryOf(entry->d_name, target) &&
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            status.st_mtime < staleBefore) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

// The sentence for a system error met while writing in `folder`.
std::string folderErrorText(int error, const std::string& folder) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "There is not enough room on the disk for the movie.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "The folder \"" + folder + "\" cannot be written to.";
        case ENOENT:
        case ENOTDIR:
            return "The folder \"" + folder + "\" does not exist.";
        case ENAMETOOLONG:
            return "The file name is too long.";
        case EISDIR:
            return "A folder of that name is in the way.";
        default:
            return "The movie could not be written in \"" + folder + "\" (" + std::strerror(error) +
                   ").";
    }
}

// The file a movie for `destination` replaces: the destination itself, or the regular file
// its symbolic link points to. Empty, with `error` set, for anything else that is there.
std::string replacedFile(const std::string& destination, std::string* error) {
    struct stat status {};
    if (::lstat(destination.c_str(), &status) != 0) {
        return destination;  // nothing there yet
    }
    if (S_ISREG(status.st_mode)) {
        return destination;
    }
    if (S_ISDIR(status.st_mode)) {
        *error = "A folder of that name is in the way.";
        return {};
    }
    if (S_ISLNK(status.st_mode)) {
        char target[PATH_MAX];
        if (::realpath(destination.c_str(), target) != nullptr && ::stat(target, &status) == 0 &&
            S_ISREG(status.st_mode)) {
            return target;
        }
    }
    *error = "\"" + destination + "\" is not a regular file, so the movie cannot replace it.";
    return {};
}

}  // namespace

MovieTemporary::MovieTemporary(Key, int folder, std::string folderPath, std::string name,
                               std::string targetName)
    : folder_(folder),
      folderPath_(std::move(folderPath)),
      name_(std::move(name)),
      targetName_(std::move(targetName)),
      path_(folderPath_ + "/" + name_) {}

std::unique_ptr<MovieTemporary> MovieTemporary::create(const std::string& destination,
                                                       std::string* error) {
    const std::string target = replacedFile(destination, error);
    if (target.empty()) {
        return nullptr;
    }
    const std::string folderPath = folderOf(target);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *error = folderErrorText(errno, folderPath);
        return nullptr;
    }
    const std::string targetName = nameOf(target);
    removeStaleTemporaries(folder, targetName);
    std::random_device seed;
    std::mt19937_64 random(seed());
    constexpr int kAttempts = 16;
    int reason = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        char hex[kHexDigits + 1];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
        // Hidden, so that a file browser shows no half-written movie; it ends in the real name,
        // extension included, which some muxers check.
        std::string name = std::string(".") + hex + "." + targetName;
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return std::make_unique<MovieTemporary>(Key{}, folder, folderPath, std::move(name),
                                                    targetName);
        }
        reason = errno;
        if (reason != EEXIST) {
            break;
        }
    }
    ::close(folder);
    *error = folderErrorText(reason, folderPath);
    return nullptr;
}

MovieTemporary::~MovieTemporary() {
    if (!committed_) {
        ::unlinkat(folder_, name_.c_str(), 0);
    }
    ::close(folder_);
}

std::string MovieTemporary::commit() {
    // The written bytes on the disk before the name points at them, so that a crash just after
    // the rename does not leave an empty movie.
    const int fd = ::openat(folder_, name_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int syncError = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!synced) {
        return folderErrorText(syncError, folderPath_);
    }
    // The destination may have become a folder or a device during the export.
    struct stat status {};
    if (::fstatat(folder_, targetName_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? "A folder of that name is in the way."
                                       : "\"" + folderPath_ + "/" + targetName_ +
                                             "\" is not a regular file, so the movie cannot "
                                             "replace it.";
    }
    if (::renameat(folder_, name_.c_str(), folder_, targetName_.c_str()) != 0) {
        return folderErrorText(errno, folderPath_);
    }
    committed_ = true;
    return {};
}

}  // namespace rz::media
