/*
 * hl20dll.h - the public interface of HL20DLL, the Modbus master of the
 * HLC-20 control panel (libHL20DLL.so on Linux, HL20DLL.dll on Windows).
 *
 * ABI rules
 *  - Every function has C linkage and is exported by its plain name; the
 *    library exports nothing else.
 *  - Integers crossing the interface are 32 bits: addresses, registers,
 *    counts, sizes, indexes and time-outs are uint32_t; results are int32_t
 *    unless stated otherwise. Of addresses, registers, counts and values only
 *    the low 16 bits go on the wire (the slave address sends its low 8 bits
 *    but is compared whole with the answer).
 *  - Strings (port name, IPv4 address) are zero-terminated wide strings,
 *    const wchar_t*, owned by the caller.
 *  - Buffers are uint8_t* owned by the caller. The library keeps no pointer
 *    to caller memory after a call returns and allocates nothing for the
 *    caller.
 *  - The value of MODBUS_Write06 is passed by address (const int32_t*); it is
 *    only read. A C++ caller passing `const int32_t&` has the same ABI.
 *  - Errors come back as negative results, never through errno, exceptions
 *    or output: the library prints nothing. After HL20_DEVICE_EXCEPTION,
 *    MODBUS_GetDeviceError() gives the device's exception code.
 *  - Loading and unloading the library open or close nothing; the caller
 *    closes its own link.
 *  - The request functions may be called from any thread; the library
 *    serialises them. Setters, opens and closes are not serialised against
 *    requests: configure and open before starting threads that make requests.
 *    A close from another thread makes requests in progress fail and waiting
 *    ones return HL20_IO_ERROR; it never waits for them.
 */
#ifndef HL20DLL_H
#define HL20DLL_H

#include <stdint.h>
#include <wchar.h>

#if defined(_WIN32)
#  if defined(HL20DLL_BUILDING)
#    define HL20_API __declspec(dllexport)
#  else
#    define HL20_API __declspec(dllimport)
#  endif
#else
#  define HL20_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. Reads return the number of data bytes stored (0 or more),
 * writes return HL20_WRITE_CONFIRMED. */
#define HL20_WRITE_CONFIRMED      1
#define HL20_BUFFER_TOO_SMALL    (-7)   /* read: caller's buffer cannot hold the data */
#define HL20_IO_ERROR          (-100)   /* no link, gate failure, port read/write failed */
#define HL20_FRAME_FORMAT      (-101)   /* reserved; returned by no operation */
#define HL20_TIMEOUT           (-102)   /* complete answer did not arrive in time */
#define HL20_DEVICE_EXCEPTION  (-103)   /* device answered with an exception */
#define HL20_CHECKSUM          (-104)   /* CRC (RTU) or LRC (ASCII) wrong */
#define HL20_MALFORMED         (-105)   /* wrong address/unit, function or length */
#define HL20_NOT_OPEN          (-106)   /* transport not open, or TCP send failed */
#define HL20_WRITE_MISMATCH    (-107)   /* write answer does not echo register/value */
#define HL20_RX_OVERFLOW       (-108)   /* answer longer than the receive buffer */

/* Reads `count` holding (03) or input (04) registers from `firstRegister`
 * of `slave` into `buffer`: the answer's data bytes as they stand in the
 * frame (each register high byte first). Returns the byte count the answer
 * declares, or a negative code. */
HL20_API int32_t MODBUS_Read03(uint32_t slave, uint32_t firstRegister, uint32_t count,
                               uint8_t* buffer, uint32_t bufferSize);
HL20_API int32_t MODBUS_Read04(uint32_t slave, uint32_t firstRegister, uint32_t count,
                               uint8_t* buffer, uint32_t bufferSize);
/* Writes one holding register (06). Returns HL20_WRITE_CONFIRMED or a
 * negative code. */
HL20_API int32_t MODBUS_Write06(uint32_t slave, uint32_t reg, const int32_t* value);
/* The exception code of the last exception answer (0 after a success). */
HL20_API uint32_t MODBUS_GetDeviceError(void);

/* Serial link. COM_Open: 0, -1 (no name / cannot open), -7 (name too long).
 * COM_Setup (indexes: speed 0=9600 1=19200; data bits 0=7 1=8; parity
 * 0=none 1=even; stop bits 0=one 1=two): 0, -1 (no port), -2 (refused). */
HL20_API int32_t COM_Open(const wchar_t* port);
HL20_API int32_t COM_Setup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
HL20_API int32_t COM_Close(void);
HL20_API int32_t COM_IsOpen(void);

/* Modbus/TCP link. TCP_Open: 0, -3 (no address / no socket), -4 (socket
 * option or connect failed), -8 (socket layer or receive worker failed). */
HL20_API int32_t TCP_Open(const wchar_t* address, uint32_t port);
HL20_API int32_t TCP_Close(void);
HL20_API int32_t TCP_IsOpen(void);

/* Dummy link: every request succeeds without I/O. */
HL20_API int32_t DEBUG_Open(void);
HL20_API int32_t DEBUG_Close(void);

/* 1 selects ASCII framing for the next COM_Open, anything else RTU. */
HL20_API void DLL_SetIOProtocol(uint32_t protocol);
/* Time-out in milliseconds for requests that start after the call. */
HL20_API void DLL_SetIOTimeout(uint32_t milliseconds);
HL20_API void DLL_SetUserFlag(uint32_t flag);
HL20_API uint32_t DLL_GetUserFlag(void);

#ifdef __cplusplus
}
#endif

#endif /* HL20DLL_H */
