/*
 * Draws value plus unit, centred horizontally from the top, over a background fill, in the label's
 * own font and COLORREF colours. sizeHint measures the same normalised text that paintEvent draws,
 * and the accessible value flattens it to one line. The text setters can skip the repaint but
 * always notify accessibility; the font setters update the geometry only.
 */
#include "widgets/xlabel.h"

#include "foundation/gui/window_colours.h"
#include "widgets/widget_painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

QString forDrawing(QString text)
{
    // Texts come with Windows line ends; one line break each.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "\r\n" is replaced before a lone '\r'; in the other order each Windows line end would become
    // two breaks.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

CXLabel::CXLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_value(text), m_font(font()),
      m_text(window_colours::toColorRef(palette().color(QPalette::WindowText))),
      m_background(window_colours::toColorRef(palette().color(QPalette::Button)))
{
    accessibility::install();
}

QString CXLabel::accessibleValue() const
{
    // Line breaks become spaces and simplified() collapses runs of white space: value "12\r\n"
    // with unit " kW" gives "12 kW".
    return forDrawing(shownText()).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

void CXLabel::SetValueText(const QString& text, bool repaint)
{
    m_value = text;
    if (repaint)
        update();
    accessibility::valueChanged(this);
}

void CXLabel::SetUnitText(const QString& text, bool repaint)
{
    m_unit = text;
    if (repaint)
        update();
    accessibility::valueChanged(this);
}

void CXLabel::SetPointSize(int points)
{
    // A size of 0 or below keeps the current size, but the geometry is still updated.
    if (points > 0)
        m_font.setPointSize(points);
    updateGeometry();
}

void CXLabel::SetFontWeight(int weight)
{
    // Clamped to 1..1000 before the cast, so any integer gives a weight within QFont's range.
    m_font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    updateGeometry();
}

void CXLabel::SetTextColor(uint32_t colorref)
{
    m_text = colorref;
    update();
}

void CXLabel::SetBackgroundColor(uint32_t colorref)
{
    m_background = colorref;
    update();
}

QSize CXLabel::sizeHint() const
{
    const QFontMetrics fm(m_font);
    const QRect r = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignHCenter | Qt::AlignTop,
                                    forDrawing(shownText()));
    // The measured text plus 4 pixels of width.
    return r.size() + QSize(4, 0);
}

void CXLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), window_colours::fromColorRef(m_background));
    p.setFont(m_font);
    p.setPen(window_colours::fromColorRef(m_text));
    p.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, forDrawing(shownText()));
    if (isStale())
        widget_painting::washOut(p, rect(), window_colours::fromColorRef(m_background));
}
