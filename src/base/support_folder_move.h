#pragma once

// Earlier versions kept their files in "Library/Application Support/Rehearza" under the home
// folder. At the first start that finds them there they are moved, once, into the
// application-support folder, with one log line. Nothing is lost if the move stops half-way:
// every file is copied and synced first, and only then are the old ones removed; a file the
// new folder already holds is kept there. GUI thread, before anything reads the files.

namespace rz {

void moveOldSupportFolder();

}  // namespace rz
