#pragma once

// The file a movie is written into before it takes its destination's name: a hidden
// ".<16 hex digits>.<name>" beside the destination. It is made, synced, renamed and removed
// through a handle on its folder, not the folder's path, so that a folder renamed during the
// export still gets the movie and keeps no leftover. Making one also removes the temporaries
// that earlier exports of the same name left when they were killed. Any thread (one at a time).

#include <memory>
#include <string>

namespace rz::media {

class MovieTemporary {
public:
    // A new, empty temporary for `destination`, or null with `error` set. A destination that
    // exists must be a regular file or a symbolic link to one (the movie then replaces the
    // file the link points to, and the link stays).
    static std::unique_ptr<MovieTemporary> create(const std::string& destination,
                                                  std::string* error);
    // Removes the temporary unless it took the destination's name.
    ~MovieTemporary();
    MovieTemporary(const MovieTemporary&) = delete;
    MovieTemporary& operator=(const MovieTemporary&) = delete;

    // Where the temporary is; valid to open at once, while its folder has that name.
    const std::string& path() const { return path_; }
    // Syncs the temporary and renames it over the destination. Empty on success, else why not.
    std::string commit();

private:
    struct Key {
        explicit Key() = default;
    };

public:
    MovieTemporary(Key, int folder, std::string folderPath, std::string name,
                   std::string targetName);

private:
    const int folder_;  // the open folder of the destination
    const std::string folderPath_;
    const std::string name_;        // the temporary's name in the folder
    const std::string targetName_;  // the destination's name in the folder
    const std::string path_;
    bool committed_ = false;
};

}  // namespace rz::media
