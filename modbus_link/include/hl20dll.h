/*
 * hl20dll.h - the public interface of HL20DLL, the Modbus master of the
 * HLC-20 control panel (libHL20DLL.so on Linux, HL20DLL.dll on Windows).
 *
 * ABI rules
 *  - Every function has C linkage and the C calling convention (cdecl on
 *    32-bit Windows) and is exported by its plain name, undecorated; the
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
 * writes return HL20_WRITE_CONFIRMED. A request that failed on the link
 * returns HL20_IO_ERROR or a code below it; callers test that bound rather
 * than a list, so a code added later is still a failure. */
#define HL20_WRITE_CONFIRMED      1
#define HL20_BUFFER_TOO_SMALL    (-7)   /* read: caller's buffer cannot hold the data */
#define HL20_IO_ERROR          (-100)   /* no link, link closed meanwhile, port
                                           read/write failed */
#define HL20_FRAME_FORMAT      (-101)   /* reserved; returned by no operation */
#define HL20_TIMEOUT           (-102)   /* complete answer did not arrive in time */
#define HL20_DEVICE_EXCEPTION  (-103)   /* device answered with an exception */
#define HL20_CHECKSUM          (-104)   /* CRC (RTU) or LRC (ASCII) wrong */
#define HL20_MALFORMED         (-105)   /* wrong address/unit, function or length,
                                           or a byte count beyond the frame */
#define HL20_NOT_OPEN          (-106)   /* transport not open, or TCP send failed */
#define HL20_WRITE_MISMATCH    (-107)   /* write answer does not echo register/value */
#define HL20_RX_OVERFLOW       (-108)   /* answer longer than the receive buffer */

/* Codes of the opens and COM_Setup. Their numbers predate the request codes
 * and share nothing with them: -7 of COM_Open is not HL20_BUFFER_TOO_SMALL,
 * and -1 means "could not open" from COM_Open but "nothing open" from
 * COM_Setup, hence two names. */
#define HL20_OPEN_OK                0   /* also DEBUG_Open and every close */
#define HL20_OPEN_PORT_FAILED     (-1)  /* COM_Open: no name, no such terminal, or in use */
#define HL20_OPEN_NAME_TOO_LONG   (-7)  /* COM_Open: name over 249 characters */
#define HL20_SETUP_NO_PORT        (-1)  /* COM_Setup: no serial port open */
#define HL20_SETUP_REFUSED        (-2)  /* COM_Setup: a line setting refused; the port stays open */
#define HL20_OPEN_NO_SOCKET       (-3)  /* TCP_Open: no address given, or no socket */
#define HL20_OPEN_CONNECT_FAILED  (-4)  /* TCP_Open: socket option, address or connect failed */
#define HL20_OPEN_WORKER_FAILED   (-8)  /* TCP_Open: the socket library or the receive
                                           worker could not start */

/* Requests. Any thread may call them; the library lets one exchange be on
 * the line at a time (at most five readers and five writers queue for it,
 * further callers wait before that) and waits without a time limit for its
 * turn. The only time limit is the I/O time-out, counted from the moment the
 * request has been sent. Without an open link a request returns
 * HL20_IO_ERROR at once and leaves the device error as it was.
 *
 * MODBUS_Read03 / MODBUS_Read04 read `count` holding (03) or input (04)
 * registers from `firstRegister` of `slave` into `buffer`: the answer's data
 * bytes as they stand in the frame, each register high byte first. Returns
 * the byte count the answer declares (not checked against 2 * count), or a
 * negative code. The buffer must hold more than the byte count on a serial
 * link and at least the byte count on Modbus/TCP, else HL20_BUFFER_TOO_SMALL
 * and nothing is stored. A NULL buffer counts as size 0. */
HL20_API int32_t MODBUS_Read03(uint32_t slave, uint32_t firstRegister, uint32_t count,
                               uint8_t* buffer, uint32_t bufferSize);
HL20_API int32_t MODBUS_Read04(uint32_t slave, uint32_t firstRegister, uint32_t count,
                               uint8_t* buffer, uint32_t bufferSize);
/* Writes the low 16 bits of *value to one holding register (06); -1 is sent
 * as 0xFFFF. Returns HL20_WRITE_CONFIRMED once the device echoed register
 * and value, or a negative code (HL20_IO_ERROR for a NULL value). */
HL20_API int32_t MODBUS_Write06(uint32_t slave, uint32_t reg, const int32_t* value);
/* The exception code of the last exception answer; 0 after any other result
 * of a request on an open transport. One value for all threads: read it
 * right after your own request returned HL20_DEVICE_EXCEPTION. */
HL20_API uint32_t MODBUS_GetDeviceError(void);

/* Serial link. COM_Open closes the serial port first, then opens the named
 * one, for this program alone, with the framing DLL_SetIOProtocol chose: a
 * name starting with '/' is a device path, any other is looked up under
 * /dev ("ttyUSB0"); on Windows the name is that of a COM port ("COM3",
 * "COM12"), opened as \\.\NAME, and a name starting with \\ is a device
 * path. Returns HL20_OPEN_OK, HL20_OPEN_PORT_FAILED (also for a port that
 * another program holds) or HL20_OPEN_NAME_TOO_LONG. The port keeps its line
 * settings until COM_Setup.
 * COM_Setup (indexes: speed 0=9600 1=19200; data bits 0=7 1=8; parity
 * 0=none 1=even, generated but not checked on reception; stop bits 0=one
 * 1=two; any other index as the second value, parity as none) sets raw
 * binary mode without flow control: HL20_OPEN_OK, HL20_SETUP_NO_PORT or
 * HL20_SETUP_REFUSED. A pseudo-terminal keeps 8 bits without parity, which
 * is not a refusal. */
HL20_API int32_t COM_Open(const wchar_t* port);
HL20_API int32_t COM_Setup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
HL20_API int32_t COM_Close(void);
HL20_API int32_t COM_IsOpen(void);

/* Modbus/TCP link to a dotted-decimal IPv4 address (no name lookup) and the
 * low 16 bits of `port`. TCP_Open closes the connection first. Returns
 * HL20_OPEN_OK, HL20_OPEN_NO_SOCKET, HL20_OPEN_CONNECT_FAILED (the connect
 * gives up after a second) or HL20_OPEN_WORKER_FAILED. After the last two
 * TCP_IsOpen reports 1 until TCP_Close. When the server closes the
 * connection, requests time out until a send fails (HL20_NOT_OPEN); then the
 * link is closed and TCP_IsOpen reports 0. */
HL20_API int32_t TCP_Open(const wchar_t* address, uint32_t port);
HL20_API int32_t TCP_Close(void);
HL20_API int32_t TCP_IsOpen(void);

/* Every close (COM_Close, TCP_Close, DEBUG_Close) detaches whichever link
 * serves requests, but releases only the transport of its own kind; each
 * successful open detaches the link that served before. */

/* Dummy link: every write returns 1 and every read returns 1 without
 * touching the buffer; no I/O. DEBUG_Open closes nothing. */
HL20_API int32_t DEBUG_Open(void);
HL20_API int32_t DEBUG_Close(void);

/* 1 selects ASCII framing for the next COM_Open, anything else RTU. */
HL20_API void DLL_SetIOProtocol(uint32_t protocol);
/* Time-out in milliseconds (initially 100) for requests that start after
 * the call; 0 gives up unless the answer is complete at the first look. */
HL20_API void DLL_SetIOTimeout(uint32_t milliseconds);
/* A value kept for the caller; the library never looks at it. */
HL20_API void DLL_SetUserFlag(uint32_t flag);
HL20_API uint32_t DLL_GetUserFlag(void);

#ifdef __cplusplus
}
#endif

#endif /* HL20DLL_H */
