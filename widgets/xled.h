#pragma once
// CXLed: a lamp drawn as one of two pictures. Picture A is the lit lamp,
// picture B the dark one. States: 0 off (B), 1 on (A), 2 blinking (A and B
// for 400 ms each), 3 flashing (B for 800 ms, A for 200 ms). The timing is
// LedBlinker's; this widget only draws the picture it names.
//
// Only the picture is painted, at (0, 0) in its own size: the parent's
// background shows around and through it.

#include "widgets/led_blinker.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CXLed : public QWidget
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
    // picture A is replaced and the state kept; with both ids both pictures
    // are replaced and the state returns to 0. An id of 0 loads nothing.
    void SetIcons(int idA, int widthA, int heightA, int idB = 0, int widthB = 0, int heightB = 0);
    // Stores a new state and repaints; the same state again changes nothing.
    void SetState(int state);
    int state() const { return m_blinker.state(); }
    // The picture on screen now.
    LedBlinker::Picture currentPicture() const { return m_blinker.picture(); }

    // One 200 ms step of the lamp's timer. The timer calls it; tests call it
    // directly after switching the timer off.
    void tick();
    void setAutoTick(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Picture
    {
        int id = 0;
        QSize size;
        QPixmap pixmap;
    };
    void load(Picture& picture, int id, int width, int height);
    void ensureResolution(Picture& picture);

    Picture m_a;
    Picture m_b;
    LedBlinker m_blinker;
    QTimer m_timer;
};
