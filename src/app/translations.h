#pragma once

// The interface's texts in the user's language. GUI thread, once, after the application object
// is made and before any window is built.

#include <QCoreApplication>

namespace rz {

// Installs, on `application`, the English texts that need a translation of their own (the
// plural forms: "1 Track", "2 items"), then the first of the user's languages that Rehearza has
// a translation for (QLocale::system(): LANGUAGE, else LC_ALL, LC_MESSAGES, LANG), and Qt's own
// texts (standard buttons, file dialogs) in that same language. With none of them, the texts
// stay English.
void installTranslations(QCoreApplication& application);

}  // namespace rz
