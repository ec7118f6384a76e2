#include "widgets/panel_group_box.h"

#include "foundation/colorref.h"
#include "foundation/gui/window_colours.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kTitleIndent = 8; // pixels from the frame's left edge to the title
constexpr int kTitleGap = 4;    // free pixels on each side of the title

QFont titleFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace

PanelGroupBox::PanelGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_background(colorref::rgb(240, 240, 240)), m_text(0)
{
    setFlat(true);
}

void PanelGroupBox::SetColors(uint32_t background, uint32_t text)
{
    m_background = background;
    m_text = text;
    update();
}

int PanelGroupBox::frameTop() const
{
    return QFontMetrics(titleFont(font())).height() / 2;
}

void PanelGroupBox::paintEvent(QPaintEvent*)
{
    using window_colours::fromColorRef;
    QPainter p(this);
    const QColor background = fromColorRef(m_background);
    p.fillRect(rect(), background);

    // Etched frame: a shadow line with a highlight line beside it, both
    // taken from the background so the frame suits any colour scheme.
    const QFont font = titleFont(this->font());
    const QFontMetrics fm(font);
    const int top = frameTop();
    const QRectF frame = QRectF(rect()).adjusted(0.5, top + 0.5, -1.5, -1.5);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(background.lighter(135), 1));
    p.drawRoundedRect(frame.translated(1, 1), 3, 3);
    p.setPen(QPen(background.darker(150), 1));
    p.drawRoundedRect(frame, 3, 3);

    const QString text = title();
    if (text.isEmpty())
        return;
    // Whole pixels rounded up: the drawn text may be a fraction wider than
    // its integer advance.
    const int width = std::min(int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1,
                               this->width() - 2 * kTitleIndent - 2 * kTitleGap);
    const QRect titleBox(kTitleIndent, 0, width + 2 * kTitleGap, fm.height());
    p.fillRect(titleBox, background);
    p.setFont(font);
    p.setPen(fromColorRef(m_text));
    p.drawText(titleBox.adjusted(kTitleGap, 0, -kTitleGap, 0), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text, Qt::ElideRight, width));
}
