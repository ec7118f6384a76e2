#include "widgets/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QString>
#include <QStringList>

DialogUnits DialogUnits::forFont(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average of 52 letters, rounded half up: (letters / 26 + 1) / 2.
    return DialogUnits((letters / 26 + 1) / 2, fm.height());
}

int DialogUnits::scale(int units, int base, int divisor)
{
    // Rounded to the nearest pixel, halves away from zero.
    const long long product = (long long)units * base;
    const long long half = divisor / 2;
    return int(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    const int l = x(left), t = y(top);
    // Right and bottom edges are converted themselves, so neighbouring
    // controls stay exactly adjacent.
    return QRect(QPoint(l, t), QPoint(x(left + width) - 1, y(top + height) - 1));
}

QFont dialogFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")});
    f.setPointSize(8);
    return f;
}

QString controlName(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

bool swallowEnterAndEscape(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return true;
    default:
        return false;
    }
}
