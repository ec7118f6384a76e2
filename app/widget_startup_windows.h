#pragma once
// The start-up windows as the operator sees them: the splash and the main
// window, each run modally.

#include "app/application.h"

#include <chrono>

class WidgetStartupWindows final : public StartupWindows
{
public:
    explicit WidgetStartupWindows(std::chrono::milliseconds splashTime) : m_splashTime(splashTime)
    {
    }
    bool runSplash(const CCPL_HL20App& app) override;
    void runMainWindow(CCPL_HL20App& app) override;

private:
    std::chrono::milliseconds m_splashTime;
};
