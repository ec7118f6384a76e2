/*
 * Finds a control's template place by id, and turns a template text's Windows line breaks into
 * Qt's.
 */
#include "tools/gui/tool_window_style.h"

namespace tool_window {

const Place& placeOf(std::span<const Place> places, int id)
{
    for (const Place& p : places)
        if (p.id == id)
            return p;
    Q_ASSERT(false);
    return places.front();
}

QString plain(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace tool_window
