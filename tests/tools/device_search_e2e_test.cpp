// The device search through the real HL20DLL against hlc20-sim on a
// pseudo-terminal, at each of the four line settings.
#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "support/forwarding_link.h"
#include "support/sim_process.h"
#include "tools/device_search.h"

#include "hl20dll.h"

#include <gtest/gtest.h>

namespace {

// Short, so every silent address costs little; a pty answers in well under
// a millisecond. The one retry covers an answer a loaded machine delays.
constexpr uint32_t kTimeoutMs = 30;

struct SimSetting
{
    const char* name;
    SimProcess::Transport transport;
    const char* baud;
    int setting; // index into kSearchLineSettings
};
const SimSetting kSettings[] = {
    {"9600 RTU", SimProcess::Transport::PtyRtu, "9600", 0},
    {"19200 RTU", SimProcess::Transport::PtyRtu, "19200", 1},
    {"9600 ASCII", SimProcess::Transport::PtyAscii, "9600", 2},
    {"19200 ASCII", SimProcess::Transport::PtyAscii, "19200", 3},
};

class SearchE2e : public ::testing::Test
{
protected:
    SearchE2e() { language.setLanguage(1); }

    void startSim(const SimSetting& s, int address)
    {
        std::string error;
        ASSERT_TRUE(sim.start(
            s.transport,
            {"--baud", s.baud, "--address", std::to_string(address), "--firmware", "7"}, &error))
            << error;
    }
    QString port() const { return QString::fromStdString(sim.ptyPath()); }
    SearchOptions options(int lastAddress) const
    {
        SearchOptions o;
        o.timeoutMs = kTimeoutMs;
        o.lastAddress = lastAddress;
        return o;
    }
    std::vector<FoundDevice> search(DeviceLink& link, const SearchOptions& o)
    {
        DeviceSearch s(link, SystemClock::instance(), language);
        s.run({QStringLiteral("/nonexistent/ttyUSB9"), port()}, o, [] { return false; });
        return s.snapshot().devices;
    }

    SimProcess sim;
    Hl20DllLink library;
    CLanguage language;
};

TEST_F(SearchE2e, FindsTheSimulatorAtEachLineSetting)
{
    for (const SimSetting& s : kSettings) {
        startSim(s, 5);
        // Addresses 4..6: a silent one on either side of the device.
        SearchOptions o = options(6);
        o.firstAddress = 4;
        const std::vector<FoundDevice> found = search(library, o);
        ASSERT_EQ(found.size(), 1u) << s.name;
        EXPECT_EQ(found[0], (FoundDevice{port(), 7, 5, s.setting, kTimeoutMs})) << s.name;
        EXPECT_EQ(search_text::settings(found[0], language).split(' ').last(),
                  s.setting < 2 ? "RTU" : "ASCII");
    }
}

TEST_F(SearchE2e, FindsTheFirstAndTheLastAddress)
{
    for (int address : {1, 247}) {
        startSim(kSettings[0], address);
        SearchOptions o = options(247);
        // Both ends of the range at the first setting, then stop. Below 247
        // only the last few addresses are asked: each silent one costs the
        // longest turnaround the library allows a device, far above this
        // test's time-out.
        o.firstAddress = address == 1 ? 1 : 240;
        o.stopAtFirst = true;
        const std::vector<FoundDevice> found = search(library, o);
        ASSERT_EQ(found.size(), 1u) << address;
        EXPECT_EQ(found[0].address, address);
        EXPECT_EQ(found[0].setting, 0);
    }
}

TEST_F(SearchE2e, ADeviceThatIsNotAControllerIsNotListed)
{
    startSim(kSettings[0], 2);
    ASSERT_TRUE(sim.command("set-input 0 16"));
    EXPECT_TRUE(search(library, options(3)).empty());
}

// Silences the simulator for the first request to one address: a real
// time-out on the line, then the retry.
class SilentOnceLink final : public ForwardingLink
{
public:
    SilentOnceLink(DeviceLink& inner, SimProcess& sim, uint32_t address)
        : ForwardingLink(inner), m_sim(sim), m_address(address)
    {
    }
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        const bool once = slave == m_address && !m_done;
        if (once)
            m_sim.command("silent on");
        const int r = m_inner.read04(slave, first, count, buffer, size);
        if (once) {
            m_sim.command("silent off");
            m_done = true;
            m_firstResult = r;
        }
        return r;
    }

    int m_firstResult = 0;

private:
    SimProcess& m_sim;
    uint32_t m_address;
    bool m_done = false;
};

TEST_F(SearchE2e, AnAddressSilentOnceIsFoundAtTheRetry)
{
    startSim(kSettings[0], 3);
    SilentOnceLink link(library, sim, 3);
    const std::vector<FoundDevice> found = search(link, options(4));
    EXPECT_EQ(link.m_firstResult, HL20_TIMEOUT);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].address, 3);
}

} // namespace
