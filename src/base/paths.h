#pragma once

// The folders the program keeps its files in, where a Linux desktop looks for them: the data
// folder of the XDG base directories and the user's folders of xdg-user-dirs, all following
// $HOME unless those say otherwise, so that tests run against a temporary home. Any thread.

#include <QString>

namespace rz {

QString homeFolder();
// "Rehearza" in the XDG data folder ($XDG_DATA_HOME, by default ~/.local/share): the play
// list, the window frame, the recording window's working file. Not created here.
QString applicationSupportFolder();
// The folder earlier versions kept those files in, "Library/Application Support/Rehearza"
// under the home folder; moveOldSupportFolder empties it.
QString oldApplicationSupportFolder();
// "Rehearza" in the XDG cache folder ($XDG_CACHE_HOME, by default ~/.cache): what can be made
// again, such as the cover art shown to desktop media widgets. Not created here.
QString cacheFolder();
// The user's desktop and music folders (XDG_DESKTOP_DIR, XDG_MUSIC_DIR), or ~/Desktop and
// ~/Music when the user has none set.
QString desktopFolder();
QString musicFolder();

}  // namespace rz
