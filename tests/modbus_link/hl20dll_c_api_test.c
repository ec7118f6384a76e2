/* The library's header compiled as C, and every export called from C with
 * the results it gives without a device. */
#include "hl20dll.h"

#include <stdio.h>

static int failures = 0;

#define CHECK_EQ(actual, expected)                                                       \
    do {                                                                                   \
        long long a_ = (long long)(actual), e_ = (long long)(expected);                    \
        if (a_ != e_) {                                                                    \
            fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__,      \
                    #actual, a_, e_);                                                      \
            ++failures;                                                                    \
        }                                                                                  \
    } while (0)

int main(void)
{
    uint8_t buffer[4] = {7, 7, 7, 7};
    const int32_t value = -1;

    DLL_SetIOTimeout(100);
    DLL_SetIOProtocol(0);
    CHECK_EQ(MODBUS_Read03(1, 0, 2, buffer, sizeof buffer), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_Read04(1, 0, 2, buffer, sizeof buffer), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_Write06(1, 237, &value), HL20_IO_ERROR);
    CHECK_EQ(MODBUS_GetDeviceError(), 0);

    CHECK_EQ(DEBUG_Open(), 0);
    CHECK_EQ(MODBUS_Write06(1, 237, &value), HL20_WRITE_CONFIRMED);
    CHECK_EQ(MODBUS_Read03(1, 0, 2, buffer, sizeof buffer), 1);
    CHECK_EQ(MODBUS_Read04(1, 0, 2, buffer, sizeof buffer), 1);
    CHECK_EQ(buffer[0], 7);
    CHECK_EQ(DEBUG_Close(), 0);

    CHECK_EQ(COM_Open(NULL), -1);
    CHECK_EQ(COM_Open(L"hl20-no-such-port"), -1);
    CHECK_EQ(COM_Setup(0, 0, 0, 0), -1);
    CHECK_EQ(COM_IsOpen(), 0);
    CHECK_EQ(COM_Close(), 0);
    CHECK_EQ(TCP_Open(NULL, 502), -3);
    CHECK_EQ(TCP_IsOpen(), 0);
    CHECK_EQ(TCP_Close(), 0);

    DLL_SetUserFlag(0xFFFFFFFFu);
    CHECK_EQ(DLL_GetUserFlag(), 0xFFFFFFFFu);

    if (failures == 0)
        printf("all checks passed\n");
    return failures == 0 ? 0 : 1;
}
