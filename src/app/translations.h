#pragma once

// The interface's texts in the user's language. GUI thread, once, after the application object
// is made and before any window is built.

#include <QCoreApplication>
#include <QLocale>

namespace rz {

// Installs, on `application`, the English texts that need a translation of their own (the
// plural forms: "1 Track", "2 items"), then the first of the languages of `locale` that Rehearza
// has a translation for, and Qt's own texts (standard buttons, file dialogs) in that same
// language. With none of them, the texts stay English. The program passes the user's locale,
// QLocale::system(), whose languages come from LANGUAGE, else LC_ALL, LC_MESSAGES or LANG.
void installTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace rz
