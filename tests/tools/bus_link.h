#pragma once
// A DeviceLink with controllers on serial ports, for the device search: each
// port has controllers that answer at one line setting, ports may refuse to
// open or to take their settings, an address may stay silent for a number of
// requests. Every silent request moves the fake clock by the time-out, as a
// real time-out would take. Thread-safe: the search runs on its worker.

#include "foundation/device_link.h"
#include "hl20dll.h"
#include "support/fake_clock.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

class BusLink final : public DeviceLink
{
public:
    struct Controller
    {
        QString port;
        uint32_t speed;    // COM_Setup index
        uint32_t protocol; // 0 RTU, 1 ASCII
        uint32_t address;
        int type = 17; // input register 0
        int firmware = 3;
        int answerBytes = 4; // fewer: a well-formed answer that lacks registers
    };

    explicit BusLink(FakeClock* clock = nullptr) : m_clock(clock) {}

    void add(Controller c)
    {
        std::lock_guard lock(m_mutex);
        m_controllers.push_back(c);
    }
    void refuseOpen(const QString& port)
    {
        std::lock_guard lock(m_mutex);
        m_noOpen.insert(port);
    }
    void refuseSetup(const QString& port)
    {
        std::lock_guard lock(m_mutex);
        m_noSetup.insert(port);
    }
    // The next `requests` requests to `address` go unanswered.
    void silence(uint32_t address, int requests)
    {
        std::lock_guard lock(m_mutex);
        m_silent[address] = requests;
    }
    // Every request takes this much real time (searches that run a while).
    void setRealDelay(std::chrono::milliseconds d)
    {
        std::lock_guard lock(m_mutex);
        m_realDelay = d;
    }

    std::vector<uint32_t> requestedAddresses() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QStringList opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    bool isOpen() const
    {
        std::lock_guard lock(m_mutex);
        return !m_port.isEmpty();
    }

    void setIoTimeout(uint32_t ms) override
    {
        std::lock_guard lock(m_mutex);
        m_timeout = ms;
    }
    void setIoProtocol(uint32_t p) override
    {
        std::lock_guard lock(m_mutex);
        m_protocol = p;
    }
    int comOpen(const QString& port) override
    {
        std::lock_guard lock(m_mutex);
        m_port.clear();
        if (m_noOpen.count(port))
            return HL20_OPEN_PORT_FAILED;
        m_port = port;
        m_openProtocol = m_protocol;
        m_opened << port;
        return 0;
    }
    int comSetup(uint32_t speed, uint32_t, uint32_t, uint32_t) override
    {
        std::lock_guard lock(m_mutex);
        if (m_port.isEmpty())
            return HL20_SETUP_NO_PORT;
        if (m_noSetup.count(m_port))
            return HL20_SETUP_REFUSED;
        m_speed = speed;
        return 0;
    }
    int comClose() override
    {
        std::lock_guard lock(m_mutex);
        m_port.clear();
        return 0;
    }
    int tcpOpen(const QString&, uint32_t) override { return HL20_OPEN_NO_SOCKET; }
    int tcpClose() override { return 0; }
    int read03(uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t) override { return HL20_IO_ERROR; }
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        std::chrono::milliseconds delay;
        {
            std::lock_guard lock(m_mutex);
            delay = m_realDelay;
        }
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        std::lock_guard lock(m_mutex);
        m_requests.push_back(slave);
        if (m_port.isEmpty())
            return HL20_IO_ERROR;
        auto silent = m_silent.find(slave);
        if (silent != m_silent.end() && silent->second > 0) {
            --silent->second;
            return timedOut();
        }
        for (const Controller& c : m_controllers) {
            if (c.port != m_port || c.speed != m_speed || c.protocol != m_openProtocol ||
                c.address != slave)
                continue;
            if (first != 0 || count != 2 || size < 5)
                return HL20_DEVICE_EXCEPTION;
            buffer[0] = uint8_t(c.type >> 8);
            buffer[1] = uint8_t(c.type);
            buffer[2] = uint8_t(c.firmware >> 8);
            buffer[3] = uint8_t(c.firmware);
            return c.answerBytes;
        }
        return timedOut();
    }
    int write06(uint32_t, uint32_t, int32_t) override { return HL20_IO_ERROR; }
    uint32_t deviceError() override { return 0; }

private:
    int timedOut()
    {
        if (m_clock)
            m_clock->advanceMs(m_timeout);
        return HL20_TIMEOUT;
    }

    FakeClock* m_clock;
    mutable std::mutex m_mutex;
    std::vector<Controller> m_controllers;
    std::set<QString> m_noOpen, m_noSetup;
    std::map<uint32_t, int> m_silent;
    std::chrono::milliseconds m_realDelay{0};
    std::vector<uint32_t> m_requests;
    QStringList m_opened;
    QString m_port;
    uint32_t m_timeout = 0, m_protocol = 0, m_openProtocol = 0, m_speed = 0;
};
