#pragma once
// The timer of an animated widget. While it runs it calls the widget's step
// every period; switched to manual, it still knows whether it runs but
// never fires, and tests call the step themselves, tick by tick.

#include <QTimer>
#include <functional>

class TickTimer
{
public:
    TickTimer(int periodMs, std::function<void()> step);

    void start();
    void stop();
    bool isRunning() const { return m_running; }
    // Automatic (the default): a running timer fires every period.
    void setAutomatic(bool on);

private:
    QTimer m_timer;
    int m_periodMs;
    bool m_running = false;
    bool m_automatic = true;
};
