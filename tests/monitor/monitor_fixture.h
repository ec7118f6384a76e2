#pragma once
// The monitoring core wired to a fake device, a fake clock and a scripted
// prompter, in English.

#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "monitor/monitor_core.h"
#include "monitor_test_setup.h"
#include "station/register_map.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/monitor_parts.h"
#include "support/posted_calls.h"

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(LampState s, std::ostream* os)
{
    static const char* const names[] = {"Off", "On", "Blinking"};
    *os << names[int(s)];
}
inline void PrintTo(const TankMarker& m, std::ostream* os)
{
    *os << "{" << m.text.toStdString() << ", " << int(m.state) << "}";
}
inline void PrintTo(const AlarmRow& r, std::ostream* os)
{
    *os << "{" << r.code << " #" << r.sequence << (r.active ? " active " : " cleared ")
        << r.name.toStdString() << " | " << r.value.toStdString() << " | " << r.time.toStdString()
        << " " << r.date.toStdString() << "}";
}

class MonitorFixture : public ::testing::Test, public MonitorParts
{
protected:
    MonitorFixture()
    {
        setUpMonitorTest(settings, language, catalogues);
        // An HLC-20 with firmware 3.
        link.setRegisters(reg::kDeviceType, {16, 3});
    }

    // Builds the core; tests that need other poll options call it themselves
    // before using `core()`. The connect worker hands its end to `owner`.
    void build(PollOptions options = {}, BackgroundJob::Options connect = {})
    {
        if (!connect.post)
            connect.post = owner.post();
        m_core = std::make_unique<MonitorCore>(settings, link, clock, prompter, language,
                                               catalogues, values, live, flags, std::move(options),
                                               std::move(connect));
    }

    // The name and the unit of a catalogue text of the current language.
    QString namePart(unsigned id) const
    {
        return device_catalogue::namePart(language.GetString(id));
    }
    QString unitPart(unsigned id) const
    {
        return device_catalogue::unitPart(language.GetString(id));
    }

    MonitorCore& core()
    {
        if (!m_core)
            build();
        return *m_core;
    }

    DisplayState display() { return core().display().peek(); }

    // Polls on the test's own thread: the link open, the cycle begun.
    void beginPolling()
    {
        core();
        link.comOpen(QStringLiteral("COM3"));
        core().poll().begin(settings);
        values.pollRunning.store(1);
    }

    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(core().poll().runPass());
    }

    FakeLink link;
    FakeClock clock;
    // The owner's event loop: what the connect worker hands back waits here
    // until the test runs it.
    PostedCalls owner;

private:
    std::unique_ptr<MonitorCore> m_core;
};
