#pragma once

// The folders the program keeps its files in, all derived from $HOME so that tests run against
// a temporary home. Any thread.

#include <QString>

namespace rz {

QString homeFolder();
// "Library/Application Support/Rehearza" under the home folder: the play list, the window
// frame, the recording window's working file. Not created here.
QString applicationSupportFolder();
QString desktopFolder();
QString musicFolder();

}  // namespace rz
