#pragma once
// CXLed: a lamp drawn as one of two pictures. Picture A is the lit lamp,
// picture B the dark one. States: 0 off (B), 1 on (A), 2 blinking (A and B
// for 400 ms each), 3 flashing (B for 800 ms, A for 200 ms). The timing is
// LedBlinker's; this widget only draws the picture it names.
//
// Only the picture is painted, at (0, 0) in its own size: the parent's
// background shows around and through it.

#include "widgets/accessible_value.h"
#include "widgets/icon_picture.h"
#include "widgets/state/led_blinker.h"
#include "widgets/state/tick_timer.h"

#include <QWidget>
#include <array>

class CXLed : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    enum State {
        Off = LedBlinker::Off,
        On = LedBlinker::On,
        Blinking = LedBlinker::Blinking,
        Flashing = LedBlinker::Flashing
    };

    explicit CXLed(QWidget* parent = nullptr);

    // Pictures by icon number (see picture_catalog.h) and size. With idA only,
    // picture A is replaced, picture B dropped and the state kept; with both
    // ids both pictures are replaced and the state returns to 0. An id of 0
    // loads nothing.
    void SetIcons(int idA, int widthA, int heightA, int idB = 0, int widthB = 0, int heightB = 0);
    // Stores a new state and repaints; the same state again changes nothing.
    void SetState(int state);
    int state() const { return m_blinker.state(); }
    // The picture on screen now.
    LedBlinker::Picture currentPicture() const { return m_blinker.picture(); }

    // One 200 ms step of the lamp's timer, which runs as long as the lamp
    // exists. Tests switch the timer to manual and call tick() themselves.
    void tick();
    void setAutoTick(bool on) { m_timer.setAutomatic(on); }

    QSize sizeHint() const override;

    // The words for states 0..3 in the operator's language, for screen
    // readers: the lamp's accessible value is the word of its state.
    void SetStateTexts(const std::array<QString, 4>& texts);
    QString accessibleValue() const override;
    // A label with a state: AT-SPI has no role for a lamp that clients read.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconPicture m_a;
    IconPicture m_b;
    LedBlinker m_blinker;
    TickTimer m_timer;
    std::array<QString, 4> m_stateTexts;
};
