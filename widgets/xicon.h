#pragma once
// CXIcon: shows one of up to three pictures (icon numbers of
// picture_catalog.h), each at its own size, at the control's top left. An
// empty slot paints the control black. Used for the pump and beacon
// pictures, the clock and the link-activity picture.

#include "widgets/accessible_value.h"
#include "widgets/icon_picture.h"

#include <QWidget>
#include <array>

// One picture of a CXIcon: icon number and size.
struct CXIconSlot
{
    int id = 0; // 0 leaves the slot empty
    int width = 0;
    int height = 0;
};

class CXIcon : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    using Slot = CXIconSlot;

    explicit CXIcon(QWidget* parent = nullptr);

    // Replaces all three slots and selects index 0.
    void SetIcons(Slot first, Slot second = {}, Slot third = {});
    // Returns 0, doing nothing, when `index` is the current one; an index of
    // 4 or more selects 0. Otherwise selects it, repaints and returns 1.
    int SetIconIndex(int index);
    int iconIndex() const { return m_index; }
    // The icon number shown now, 0 for an empty slot.
    int currentIconId() const;

    QSize sizeHint() const override;

    // What each slot's picture means, in the operator's language, for screen
    // readers; a picture without words has no accessible value.
    void SetSlotTexts(const std::array<QString, 3>& texts);
    QString accessibleValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<IconPicture, 3> m_slots;
    int m_index = 0;
    std::array<QString, 3> m_slotTexts;
};
