#pragma once
// The start-up windows as the operator sees them: the splash and the main
// window, each run modally.

#include "program/application.h"

#include <chrono>

class Clock;
class DeviceLink;

class WidgetStartupWindows final : public StartupWindows
{
public:
    // The main window talks to the device through `link` and keeps time with
    // `clock`; both must outlive the windows.
    WidgetStartupWindows(std::chrono::milliseconds splashTime, DeviceLink& link, Clock& clock)
        : m_splashTime(splashTime), m_link(link), m_clock(clock)
    {
    }
    bool runSplash(const CCPL_HL20App& app) override;
    void runMainWindow(CCPL_HL20App& app) override;

private:
    std::chrono::milliseconds m_splashTime;
    DeviceLink& m_link;
    Clock& m_clock;
};
