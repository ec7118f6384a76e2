/*
 * Installs Qt's own qtbase translation into the running application, so Qt's standard buttons and
 * dialogs follow the operator's language.
 */
#include "foundation/gui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qt_translations {

bool install(Language language, const QString& folder)
{
    if (language == Language::English || !QCoreApplication::instance())
        return false;
    // Parented to the application object, so an installed translator lives as long as the
    // application does.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString where =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          where) ||
        !QCoreApplication::installTranslator(translator)) {
        // Not installed, so nothing else holds it.
        delete translator;
        return false;
    }
    return true;
}

} // namespace qt_translations
