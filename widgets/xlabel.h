#pragma once
// CXLabel: a value followed by its unit ("230" + " V") in the label's own
// font and colours, centred horizontally from the top of the control. Line
// breaks only where the text has them ("\r\n" or "\n").
//
// The owner sets texts from the string table and its formatted values;
// colours are COLORREF values (0x00BBGGRR) as the settings record holds them.

#include "widgets/accessible_value.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

class CXLabel : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    // `text` becomes the value text; the unit text starts empty. Colours start
    // as the system's window-text and button-face colours, the font as the
    // parent's.
    explicit CXLabel(const QString& text = {}, QWidget* parent = nullptr);

    void SetValueText(const QString& text, bool repaint = true);
    void SetUnitText(const QString& text, bool repaint = true);
    QString valueText() const { return m_value; }
    QString unitText() const { return m_unit; }
    // What the label shows: value and unit together.
    QString shownText() const { return m_value + m_unit; }

    // Font size in points; keeps the face and the weight. No repaint.
    void SetPointSize(int points);
    // Font weight (400 normal, 700 bold, as in the dialog font description).
    void SetFontWeight(int weight);
    const QFont& labelFont() const { return m_font; }

    void SetTextColor(uint32_t colorref);
    void SetBackgroundColor(uint32_t colorref);
    uint32_t textColor() const { return m_text; }
    uint32_t backgroundColor() const { return m_background; }

    QSize sizeHint() const override;

    // The value and unit on one line.
    QString accessibleValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    QString m_unit;
    QFont m_font;
    uint32_t m_text;
    uint32_t m_background;
};
