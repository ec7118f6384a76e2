/* The library's header compiled as C, and every export called from C with
 * the results it gives without a device. */
#include "hl20dll.h"

#include <stdio.h>

/* Counts failed checks; main returns 1 if any failed, so a test runner sees the result. */
static int failures = 0;

/* Both sides are widened to long long, so negative codes and the unsigned flag 0xFFFFFFFF compare
   by value; do/while(0) makes the macro one statement. */
#define CHECK_EQ(actual, expected)                                                       \
    do {                                                                                   \
        long long a_ = (long long)(actual), e_ = (long long)(expected);                    \
        if (a_ != e_) {                                                                    \
            fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__,      \
                    #actual, a_, e_);                                                      \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

/* Programs built against an earlier header compare results with these
 * numbers: a name may be added, a value never changes. */
static void codesKeepTheirValues(void)
{
    CHECK_EQ(HL20_WRITE_CONFIRMED, 1);
    /* Codes of different function families may share a number: -7 here and for a long name at
       open, -1 for a failed port open and for setup without a port. */
    CHECK_EQ(HL20_BUFFER_TOO_SMALL, -7);
    CHECK_EQ(HL20_IO_ERROR, -100);
    CHECK_EQ(HL20_FRAME_FORMAT, -101);
    CHECK_EQ(HL20_TIMEOUT, -102);
    CHECK_EQ(HL20_DEVICE_EXCEPTION, -103);
    CHECK_EQ(HL20_CHECKSUM, -104);
    CHECK_EQ(HL20_MALFORMED, -105);
    CHECK_EQ(HL20_NOT_OPEN, -106);
    CHECK_EQ(HL20_WRITE_MISMATCH, -107);
    CHECK_EQ(HL20_RX_OVERFLOW, -108);

    CHECK_EQ(HL20_OPEN_OK, 0);
    CHECK_EQ(HL20_OPEN_PORT_FAILED, -1);
    CHECK_EQ(HL20_OPEN_NAME_TOO_LONG, -7);
    CHECK_EQ(HL20_SETUP_NO_PORT, -1);
    CHECK_EQ(HL20_SETUP_REFUSED, -2);
    CHECK_EQ(HL20_OPEN_NO_SOCKET, -3);
    CHECK_EQ(HL20_OPEN_CONNECT_FAILED, -4);
    CHECK_EQ(HL20_OPEN_WORKER_FAILED, -8);
}

int main(void)
{
    /* Filled with 7 so that a call which stores nothing leaves it visibly unchanged. */
    uint8_t buffer[4] = {7, 7, 7, 7};
    const int32_t value = -1;

    codesKeepTheirValues();

    /* With no link open, reads and writes give HL20_IO_ERROR and no device error is recorded. */
    DLL_SetIOTimeout(100);
    DLL_SetIOProtocol(0);
    CHECK_EQ(MODBUS_Read03(1, 0, 2, buffer, sizeof buffer), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_Read04(1, 0, 2, buffer, sizeof buffer), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_Write06(1, 237, &value), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_GetDeviceError(), 0);

    /* The debug link confirms writes and reads 1 while leaving buffer[0] at 7. */
    CHECK_EQ(DEBUG_Open(), HL20_OPEN_OK);
    CHECK_EQ(MODBUS_Write06(1, 237, &value), HL20_WRITE_CONFIRMED);
    CHECK_EQ(MODBUS_Read03(1, 0, 2, buffer, sizeof buffer), 1);
    CHECK_EQ(MODBUS_Read04(1, 0, 2, buffer, sizeof buffer), 1);
    CHECK_EQ(buffer[0], 7);
    CHECK_EQ(DEBUG_Close(), HL20_OPEN_OK);

    /* A null name and a missing port both fail the same way; closing a link that is not open still
       returns HL20_OPEN_OK. */
    CHECK_EQ(COM_Open(NULL), HL20_OPEN_PORT_FAILED);
    CHECK_EQ(COM_Open(L"hl20-no-such-port"), HL20_OPEN_PORT_FAILED);
    CHECK_EQ(COM_Setup(0, 0, 0, 0), HL20_SETUP_NO_PORT);
    CHECK_EQ(COM_IsOpen(), 0);
    CHECK_EQ(COM_Close(), HL20_OPEN_OK);
    CHECK_EQ(TCP_Open(NULL, 502), HL20_OPEN_NO_SOCKET);
    CHECK_EQ(TCP_IsOpen(), 0);
    CHECK_EQ(TCP_Close(), HL20_OPEN_OK);

    /* All 32 bits of the flag must come back as set. */
    DLL_SetUserFlag(0xFFFFFFFFu);
    CHECK_EQ(DLL_GetUserFlag(), 0xFFFFFFFFu);

    if (failures == 0)
        printf("all checks passed\n");
    return failures == 0 ? 0 : 1;
}
