#pragma once
// ColorChooser through the platform's colour dialog.

#include "widgets/state/color_chooser.h"

class QWidget;

class DialogColorChooser final : public ColorChooser
{
public:
    // The dialog is parented to the window whose button opened it, so that
    // window, not another, stays under it.
    explicit DialogColorChooser(QWidget* parent) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    std::optional<uint32_t> chooseColor(uint32_t initial) override;

private:
    QWidget* m_parent;
};
