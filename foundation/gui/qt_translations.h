#pragma once
// Qt's own texts (the standard buttons of message boxes, the file and colour
// dialogs) in the operator's language. Our texts come from the string table;
// these come from Qt's translations (Debian's qt6-translations-l10n).

#include "foundation/language.h"

class QString;

namespace qt_translations {

// Installs Qt's translation for `language` into the running application,
// looking in `folder` (empty: Qt's own translation folder). English needs
// none. False when none was installed; the program then simply shows Qt's
// English texts.
bool install(Language language, const QString& folder);

} // namespace qt_translations
