#pragma once

// Earlier versions kept their files in "Library/Application Support/Rehearza" under the home
// folder. At the first start that finds them there they are moved into the application-support
// folder, with one log line that names what moved and what did not. No old file goes before
// its copy is synced and read back equal (size and content hash); a file both folders hold
// keeps both, the old one beside the new under a dated name; an old folder that cannot be read
// is left as it is and tried again at the next start; an old folder that is a symbolic link
// gives up only the program's own files. GUI thread, before anything reads the files.

#include <QString>

namespace rz {

struct SupportFolderMove {
    // The old folder's files are where the program reads them (or there were none): false
    // while some stay behind, when the program must not save new ones in their place.
    bool complete = true;
    // For the user, when an old file was kept beside a newer one: what and where. Else empty.
    QString notice;
    QString noticeDetail;
};

SupportFolderMove moveOldSupportFolder();

}  // namespace rz
