#pragma once
// Dialog units: the coordinates of the dialog templates. They scale with the
// dialog font, so a layout made in them keeps its proportions with any font
// size: the horizontal base is the average character width of the font, the
// vertical base its height, and
//   x pixels = x units * baseX / 4,   y pixels = y units * baseY / 8
// rounded to the nearest pixel (the rule of the Windows dialog manager).

#include <QRect>

class QFont;
class QKeyEvent;
class QString;

// The dialog font of the panel's windows: the sans face at 8 points. Dialog
// units and every caption follow it.
QFont dialogFont();
// The object name of control `id` of a dialog template ("ctl1019"): tests and
// the windows themselves find a control by it.
QString controlName(int id);
// The panel's windows close only by their own buttons: Enter and Escape
// neither press a default button nor close them. True (and the event taken)
// for those keys; the window passes every other key on.
bool swallowEnterAndEscape(QKeyEvent* event);

class DialogUnits
{
public:
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    // The bases of `font`: the average width of the 52 Latin letters,
    // rounded up from a half, and the line height.
    static DialogUnits forFont(const QFont& font);

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

    int x(int units) const { return scale(units, m_baseX, 4); }
    int y(int units) const { return scale(units, m_baseY, 8); }
    // A rectangle given as left, top, width and height in dialog units.
    QRect rect(int left, int top, int width, int height) const;

private:
    static int scale(int units, int base, int divisor);

    int m_baseX;
    int m_baseY;
};
