#include "app/translations.h"

#include <memory>

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace rz {
namespace {

// Where CMake embeds the .qm files that lrelease makes of translations/*.ts.
const char* const kTranslationFolder = ":/i18n";

// A translator that `load` filled, installed for the application's life; none when `load`
// found no file.
template <typename Load>
const QTranslator* installLoaded(QCoreApplication& application, Load load) {
    auto translator = std::make_unique<QTranslator>();
    if (!load(*translator)) {
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    translator->setParent(&application);
    return translator.release();
}

}  // namespace

void installTranslations(QCoreApplication& application, const QLocale& locale) {
    const QString folder = QString::fromLatin1(kTranslationFolder);
    // First, so that a translation installed after it is asked before it.
    installLoaded(application, [&](QTranslator& english) {
        return english.load(QStringLiteral("rehearza_en"), folder);
    });
    const QTranslator* own = installLoaded(application, [&](QTranslator& translator) {
        return translator.load(locale, QStringLiteral("rehearza"), QStringLiteral("_"), folder);
    });
    if (own == nullptr) {
        return;
    }
    // Qt's texts follow ours: with LANGUAGE=fr:de and no French of our own, a window in German
    // must not show French buttons.
    const QLocale language(own->language());
    installLoaded(application, [&](QTranslator& qt) {
        return qt.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}

}  // namespace rz
