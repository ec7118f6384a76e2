/*
 * Hl20DllLink forwards each DeviceLink call to the matching HL20DLL export and returns its result
 * unchanged. Since the library keeps one link per process, every instance drives that same link.
 * QStrings are turned into wide strings for the open calls. Only the TCP failure reason comes from
 * outside the library, from a probe connection of its own.
 */
#include "foundation/device_link.h"

#include "foundation/tcp_probe.h"

#include "hl20dll.h"

#include <string>

void Hl20DllLink::setIoTimeout(uint32_t ms)
{
    DLL_SetIOTimeout(ms);
}
void Hl20DllLink::setIoProtocol(uint32_t p)
{
    DLL_SetIOProtocol(p);
}

int Hl20DllLink::comOpen(const QString& port)
{
    // The wide string lives until COM_Open returns, so the pointer it receives stays valid for the
    // call.
    const std::wstring name = port.toStdWString();
    return COM_Open(name.c_str());
}

int Hl20DllLink::comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits)
{
    return COM_Setup(speed, dataBits, parity, stopBits);
}

int Hl20DllLink::comClose()
{
    return COM_Close();
}

int Hl20DllLink::tcpOpen(const QString& address, uint32_t port)
{
    const std::wstring a = address.toStdWString();
    return TCP_Open(a.c_str(), port);
}

int Hl20DllLink::tcpClose()
{
    return TCP_Close();
}

int Hl20DllLink::read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
                        uint32_t size)
{
    return MODBUS_Read03(slave, first, count, buffer, size);
}

int Hl20DllLink::read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
                        uint32_t size)
{
    return MODBUS_Read04(slave, first, count, buffer, size);
}

int Hl20DllLink::write06(uint32_t slave, uint32_t reg, int32_t value)
{
    // The export takes the value by pointer, so the address of this parameter's own copy is
    // passed.
    return MODBUS_Write06(slave, reg, &value);
}

uint32_t Hl20DllLink::deviceError()
{
    return MODBUS_GetDeviceError();
}

int Hl20DllLink::tcpFailureReason(const QString& address, uint32_t port, int timeoutMs)
{
    // The library keeps no errno: a connection of our own, closed at once.
    return probeTcpConnect(address, uint16_t(port), timeoutMs);
}
