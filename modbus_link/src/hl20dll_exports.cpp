// The 17 exports: thin forwards to the process-wide link state.

#include "hl20dll.h"
#include "modbus_master.h"

namespace {

// Created on first use and never destroyed: loading and unloading the
// library open and close nothing, and a link the caller left open must not
// be torn down under a thread that still uses it at exit.
hl20::ModbusMaster& master()
{
    static hl20::ModbusMaster* instance = new hl20::ModbusMaster;
    return *instance;
}

} // namespace

extern "C" {

int32_t MODBUS_Read03(uint32_t slave, uint32_t firstRegister, uint32_t count, uint8_t* buffer,
                      uint32_t bufferSize)
{
    return master().read(hl20::kReadHoldingRegisters, slave, firstRegister, count, buffer,
                         bufferSize);
}

int32_t MODBUS_Read04(uint32_t slave, uint32_t firstRegister, uint32_t count, uint8_t* buffer,
                      uint32_t bufferSize)
{
    return master().read(hl20::kReadInputRegisters, slave, firstRegister, count, buffer,
                         bufferSize);
}

int32_t MODBUS_Write06(uint32_t slave, uint32_t reg, const int32_t* value)
{
    if (!value)
        return HL20_IO_ERROR;
    return master().write(slave, reg, *value);
}

uint32_t MODBUS_GetDeviceError(void)
{
    return master().deviceError();
}

int32_t COM_Open(const wchar_t* port)
{
    return master().comOpen(port);
}

int32_t COM_Setup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits)
{
    return master().comSetup(speed, dataBits, parity, stopBits);
}

int32_t COM_Close(void)
{
    return master().comClose();
}
int32_t COM_IsOpen(void)
{
    return master().comIsOpen() ? 1 : 0;
}

int32_t TCP_Open(const wchar_t* address, uint32_t port)
{
    return master().tcpOpen(address, port);
}
int32_t TCP_Close(void)
{
    return master().tcpClose();
}
int32_t TCP_IsOpen(void)
{
    return master().tcpIsOpen() ? 1 : 0;
}

int32_t DEBUG_Open(void)
{
    return master().debugOpen();
}
int32_t DEBUG_Close(void)
{
    return master().debugClose();
}

void DLL_SetIOProtocol(uint32_t protocol)
{
    master().setIoProtocol(protocol);
}
void DLL_SetIOTimeout(uint32_t milliseconds)
{
    master().setIoTimeout(milliseconds);
}
void DLL_SetUserFlag(uint32_t flag)
{
    master().setUserFlag(flag);
}
uint32_t DLL_GetUserFlag(void)
{
    return master().userFlag();
}

} // extern "C"
