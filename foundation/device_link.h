#pragma once
// The only door to the device. The program's code talks to a DeviceLink; the
// real one forwards to the HL20DLL exports, tests may put a fake in its place.
// Results are those of the library: byte counts or 1 on success, negative
// codes (hl20dll.h) on failure.

#include <QString>
#include <cstdint>

class DeviceLink
{
public:
    virtual ~DeviceLink() = default;

    virtual void setIoTimeout(uint32_t milliseconds) = 0;
    virtual void setIoProtocol(uint32_t protocol) = 0;

    virtual int comOpen(const QString& port) = 0;
    virtual int comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits) = 0;
    virtual int comClose() = 0;
    virtual int tcpOpen(const QString& address, uint32_t port) = 0;
    virtual int tcpClose() = 0;

    virtual int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
                       uint32_t size) = 0;
    virtual int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
                       uint32_t size) = 0;
    virtual int write06(uint32_t slave, uint32_t reg, int32_t value) = 0;
    virtual uint32_t deviceError() = 0;

    // After tcpOpen failed: the system's reason (an errno; 0 when none is
    // known), looked for within `timeoutMs`.
    virtual int tcpFailureReason(const QString& address, uint32_t port, int timeoutMs)
    {
        (void)address;
        (void)port;
        (void)timeoutMs;
        return 0;
    }
};

// The real link: the process-wide link of HL20DLL.
class Hl20DllLink final : public DeviceLink
{
public:
    void setIoTimeout(uint32_t milliseconds) override;
    void setIoProtocol(uint32_t protocol) override;
    int comOpen(const QString& port) override;
    int comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits) override;
    int comClose() override;
    int tcpOpen(const QString& address, uint32_t port) override;
    int tcpClose() override;
    int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override;
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override;
    int write06(uint32_t slave, uint32_t reg, int32_t value) override;
    uint32_t deviceError() override;
    int tcpFailureReason(const QString& address, uint32_t port, int timeoutMs) override;
};
