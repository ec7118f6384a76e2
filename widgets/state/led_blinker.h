#pragma once
// The timing of a two-picture lamp. The lamp's timer ticks every
// kTickMs; the blinker decides which of the two pictures is on screen.
//
//   state 0 (off)       picture B
//   state 1 (on)        picture A
//   state 2 (blinking)  B and A alternate, 400 ms each
//   state 3 (flashing)  B for 800 ms, then A for 200 ms
//
// Any other state shows picture B, like state 0.

class LedBlinker
{
public:
    static constexpr int kTickMs = 200;

    enum State { Off = 0, On = 1, Blinking = 2, Flashing = 3 };
    enum class Picture { A, B };

    int state() const { return m_state; }
    // True when the state changed (the lamp must repaint).
    bool setState(int state);

    // One timer period. Returns true when the lamp must repaint; in state 0
    // nothing moves and nothing is repainted.
    bool tick();

    Picture picture() const;

private:
    int m_state = Off;
    bool m_blinkPhase = false;
    bool m_flashPhase = false;
    int m_blinkTicks = 0; // counts ticks modulo 2
    int m_flashTicks = 0; // counts 0..4
};
