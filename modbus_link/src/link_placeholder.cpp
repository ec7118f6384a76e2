// Until the transports exist every request reports that no link is open.
#include "hl20dll.h"

extern "C" {
// Fails without touching `buffer` or `bufferSize`.
int32_t MODBUS_Read03(uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t) { return HL20_IO_ERROR; }
int32_t MODBUS_Read04(uint32_t, uint32_t, uint32_t, uint8_t*, uint32_t) { return HL20_IO_ERROR; }
int32_t MODBUS_Write06(uint32_t, uint32_t, const int32_t*) { return HL20_IO_ERROR; }
// With no device ever answering, there is no device error to report.
uint32_t MODBUS_GetDeviceError(void) { return 0; }
// Opening fails with -1 and stores no port.
int32_t COM_Open(const wchar_t*) { return -1; }
int32_t COM_Setup(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
int32_t COM_Close(void) { return 0; }
int32_t COM_IsOpen(void) { return 0; }
// Opening TCP fails with -3 rather than the serial open's -1.
int32_t TCP_Open(const wchar_t*, uint32_t) { return -3; }
int32_t TCP_Close(void) { return 0; }
int32_t TCP_IsOpen(void) { return 0; }
// Both debug calls report 0.
int32_t DEBUG_Open(void) { return 0; }
int32_t DEBUG_Close(void) { return 0; }
// The setters store nothing, so DLL_GetUserFlag stays 0 whatever DLL_SetUserFlag was given.
void DLL_SetIOProtocol(uint32_t) {}
void DLL_SetIOTimeout(uint32_t) {}
void DLL_SetUserFlag(uint32_t) {}
uint32_t DLL_GetUserFlag(void) { return 0; }
}
