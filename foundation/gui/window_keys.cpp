/*
 * Gives a window an Esc shortcut that calls close(), so its usual close handling runs.
 */
#include "foundation/gui/window_keys.h"

#include <QShortcut>
#include <QWidget>

namespace window_keys {

void closeOnEscape(QWidget* window)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("closeOnEscape"));
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

} // namespace window_keys
