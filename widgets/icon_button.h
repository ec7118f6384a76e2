#pragma once
// CIconButton: a push button drawn as a picture on a background colour. The
// picture moves one pixel towards the top left while the mouse hovers and one
// pixel towards the bottom right while the button is pressed; a disabled
// button shows its disabled picture whatever the mouse does. Clicks reach the
// owner through QAbstractButton::clicked, as for any push button.

#include "widgets/icon_picture.h"

#include <QAbstractButton>
#include <cstdint>

class CIconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CIconButton(QWidget* parent = nullptr);

    // Pictures by icon number (picture_catalog.h), each at its own size; an
    // id of 0 leaves that picture empty.
    void SetIcons(int idNormal, int widthNormal, int heightNormal, int idDisabled,
                  int widthDisabled, int heightDisabled);
    void SetBackgroundColor(uint32_t colorref);
    uint32_t backgroundColor() const { return m_background; }

    bool isHovered() const { return m_hover; }
    // Where the picture goes in a client area of `client` pixels.
    static QPoint pictureOrigin(QSize client, QSize picture, bool disabled, bool pressed,
                                bool hover);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    IconPicture m_normal;
    IconPicture m_disabled;
    uint32_t m_background;
    bool m_hover = false;
};
