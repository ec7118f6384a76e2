#pragma once
// A DeviceLink that hands every call to another one (the real HL20DLL in
// end-to-end tests); a test link derives from it and overrides only the
// calls it watches or bends.

#include "foundation/device_link.h"

class ForwardingLink : public DeviceLink
{
public:
    explicit ForwardingLink(DeviceLink& inner) : m_inner(inner) {}

    void setIoTimeout(uint32_t ms) override { m_inner.setIoTimeout(ms); }
    void setIoProtocol(uint32_t protocol) override { m_inner.setIoProtocol(protocol); }
    int comOpen(const QString& port) override { return m_inner.comOpen(port); }
    int comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits) override
    {
        return m_inner.comSetup(speed, dataBits, parity, stopBits);
    }
    int comClose() override { return m_inner.comClose(); }
    int tcpOpen(const QString& address, uint32_t port) override
    {
        return m_inner.tcpOpen(address, port);
    }
    int tcpClose() override { return m_inner.tcpClose(); }
    int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        return m_inner.read03(slave, first, count, buffer, size);
    }
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        return m_inner.read04(slave, first, count, buffer, size);
    }
    int write06(uint32_t slave, uint32_t reg, int32_t value) override
    {
        return m_inner.write06(slave, reg, value);
    }
    uint32_t deviceError() override { return m_inner.deviceError(); }

protected:
    DeviceLink& m_inner;
};
