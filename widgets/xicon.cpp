/*
 * Shows one of three icon slots by index, painting the control black when the index is 3 or the
 * slot's picture is null. SetIcons loads all three slots and goes back to index 0; SetIconIndex
 * switches and notifies accessibility. The accessible value is the text set for the current slot.
 */
#include "widgets/xicon.h"

#include <QPainter>

CXIcon::CXIcon(QWidget* parent) : QWidget(parent)
{
    accessibility::install();
}

void CXIcon::SetSlotTexts(const std::array<QString, 3>& texts)
{
    m_slotTexts = texts;
    accessibility::valueChanged(this);
}

QString CXIcon::accessibleValue() const
{
    // Index 3 has no text, so its value is empty.
    return m_index < int(m_slotTexts.size()) ? m_slotTexts[size_t(m_index)] : QString();
}

void CXIcon::SetIcons(Slot first, Slot second, Slot third)
{
    const std::array<Slot, 3> given{first, second, third};
    m_index = 0;
    for (size_t i = 0; i < given.size(); ++i)
        m_slots[i].load(given[i].id, QSize(given[i].width, given[i].height), devicePixelRatioF());
    updateGeometry();
    update();
}

int CXIcon::SetIconIndex(int index)
{
    if (index == m_index)
        return 0;
    // Index 3 is a legal, always empty, slot: it paints black.
    m_index = (index < 0 || index >= 4) ? 0 : index;
    update();
    accessibility::valueChanged(this);
    return 1;
}

int CXIcon::currentIconId() const
{
    // Index 3 has no slot, so it reports 0, the same as an empty slot.
    return m_index < 3 ? m_slots[size_t(m_index)].id() : 0;
}

QSize CXIcon::sizeHint() const
{
    // At least 16 x 16, grown to the widest and tallest slot.
    QSize s(16, 16);
    for (const auto& slot : m_slots)
        s = s.expandedTo(slot.size());
    return s;
}

void CXIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap* shown =
        m_index < 3 ? &m_slots[size_t(m_index)].pixmap(devicePixelRatioF()) : nullptr;
    if (!shown || shown->isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.drawPixmap(0, 0, *shown);
}
