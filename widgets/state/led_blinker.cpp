/*
 * A small state machine: setState records the lamp's mode, tick advances two independent phase
 * counters, and picture maps the mode and phases to picture A or B.
 */
#include "widgets/state/led_blinker.h"

bool LedBlinker::setState(int state)
{
    if (state == m_state)
        return false;
    m_state = state;
    return true;
}

bool LedBlinker::tick()
{
    if (m_state == Off)
        return false;
    // Blink: the phase toggles every second tick.
    m_blinkTicks = (m_blinkTicks + 1) % 2;
    if (m_blinkTicks == 0)
        m_blinkPhase = !m_blinkPhase;
    // Flash: on for four ticks out of five.
    if (++m_flashTicks >= 5) {
        // A true phase shows picture B for four ticks (800 ms); the fifth tick resets the count
        // and shows A for 200 ms.
        m_flashTicks = 0;
        m_flashPhase = false;
    } else {
        m_flashPhase = true;
    }
    return true;
}

LedBlinker::Picture LedBlinker::picture() const
{
    switch (m_state) {
    case On:
        return Picture::A;
    case Blinking:
        return m_blinkPhase ? Picture::B : Picture::A;
    case Flashing:
        return m_flashPhase ? Picture::B : Picture::A;
    default:
        return Picture::B;
    }
}
