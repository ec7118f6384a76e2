#pragma once
// A DeviceLink that forwards every call to another one (the real HL20DLL in
// end-to-end tests) and counts what went through it, so a test can tell how
// many requests were made and whether one is on the line right now.

#include "foundation/device_link.h"

#include <atomic>

class CountingLink final : public DeviceLink
{
public:
    explicit CountingLink(DeviceLink& inner) : m_inner(inner) {}

    void setIoTimeout(uint32_t ms) override { m_inner.setIoTimeout(ms); }
    void setIoProtocol(uint32_t protocol) override { m_inner.setIoProtocol(protocol); }
    int comOpen(const QString& port) override
    {
        ++opens;
        return m_inner.comOpen(port);
    }
    int comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits) override
    {
        return m_inner.comSetup(speed, dataBits, parity, stopBits);
    }
    int comClose() override { return m_inner.comClose(); }
    int tcpOpen(const QString& address, uint32_t port) override
    {
        ++opens;
        return m_inner.tcpOpen(address, port);
    }
    int tcpClose() override { return m_inner.tcpClose(); }

    int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        const InFlight guard(*this);
        const int result = m_inner.read03(slave, first, count, buffer, size);
        (result > 0 ? answeredReads : failedReads)++;
        return result;
    }
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        const InFlight guard(*this);
        return m_inner.read04(slave, first, count, buffer, size);
    }
    int write06(uint32_t slave, uint32_t reg, int32_t value) override
    {
        const InFlight guard(*this);
        ++writes;
        return m_inner.write06(slave, reg, value);
    }
    uint32_t deviceError() override { return m_inner.deviceError(); }
    int tcpFailureReason(const QString& address, uint32_t port, int timeoutMs) override
    {
        return m_inner.tcpFailureReason(address, port, timeoutMs);
    }

    // Requests started so far, and those not yet returned.
    std::atomic<int> started{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> answeredReads{0};
    std::atomic<int> failedReads{0};
    std::atomic<int> writes{0};
    std::atomic<int> opens{0};

private:
    struct InFlight
    {
        explicit InFlight(CountingLink& l) : link(l)
        {
            ++link.inFlight;
            ++link.started;
        }
        ~InFlight() { --link.inFlight; }
        CountingLink& link;
    };

    DeviceLink& m_inner;
};
