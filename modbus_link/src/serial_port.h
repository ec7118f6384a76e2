#pragma once
// A serial port as the serial link needs it: open by path, line settings,
// purge, one frame out, and a wait for input that ends at a deadline or when
// another thread closes the link. Implemented over termios on POSIX
// (serial_port_posix.cpp) and over the Win32 communications functions on
// Windows (serial_port_win32.cpp).

#include "deadline.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#if defined(_WIN32)
struct _DCB;
#else
struct termios;
#endif

namespace hl20 {

// The line settings behind COM_Setup's indexes.
struct LineSettings
{
    uint32_t baud = 9600;
    unsigned dataBits = 8;
    bool evenParity = false;
    unsigned stopBits = 1;

    bool operator==(const LineSettings&) const = default;
};

// speed 1 = 19200 bit/s, else 9600; data bits 0 = 7, else 8; parity 1 =
// even, else none; stop bits 0 = one, else two.
LineSettings lineSettingsFromIndexes(uint32_t speed, uint32_t dataBits, uint32_t parity,
                                     uint32_t stopBits);

#if defined(_WIN32)
// The device path of a port name: "\\.\" before the name ("COM10" ->
// "\\.\COM10"), the only form in which CreateFileW finds ports above COM9;
// a name that starts with two backslashes is a device path already.
using DevicePath = std::wstring;
#else
// The device path of a port name: a name starting with '/' is a path
// already, any other name lives under /dev ("ttyUSB0" -> "/dev/ttyUSB0").
// Wide characters are encoded as UTF-8.
using DevicePath = std::string;
#endif
DevicePath serialDevicePath(const wchar_t* name);

#if defined(_WIN32)
// Binary mode with the given speed and framing: even parity generated but
// received parity not checked, no flow control of either kind, DTR and RTS
// not driven, no character replacement, and no abort of reads and writes
// after a line error.
void applyLineSettings(const LineSettings& settings, _DCB& dcb);
#else
// Raw binary mode with the given speed and framing: even parity generated
// but received parity not checked, no flow control of either kind, modem
// lines ignored and left as they are, reads that return at once with what
// is queued.
void applyLineSettings(const LineSettings& settings, struct termios& t);
#endif

class SerialPort
{
public:
    enum class Wait { Readable, HungUp, TimedOut, Interrupted, Failed };

    // Opens an existing serial device for exclusive use; null when the
    // path does not exist, is no serial port or is in use.
    static std::unique_ptr<SerialPort> open(const DevicePath& path);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Applies the settings; false when the system refuses them.
    bool configure(const LineSettings& settings);
    // Discards what is queued in both directions.
    void purge();
    // Writes all of `data`, waiting no later than `deadline` for room.
    // Returns false when the system reports a failure or the time is up.
    bool write(const uint8_t* data, size_t size, Deadline deadline);
    // Waits until input is queued, the line hangs up or fails (input may
    // still be queued then), the deadline passes or interrupt() is called.
    // A deadline in the past still looks once.
    Wait waitReadable(Deadline deadline);
    // Reads what is queued, up to `size` bytes: the count, 0 when nothing
    // is, -1 on failure.
    ssize_t read(uint8_t* data, size_t size);
    // Makes the current and every later waitReadable() return Interrupted.
    void interrupt();
    bool interrupted() const;

private:
#if defined(_WIN32)
    struct Io;
    SerialPort(void* handle, std::unique_ptr<Io> io);
    void* m_handle;
    std::unique_ptr<Io> m_io; // events, overlapped operations, bytes taken in
#else
    SerialPort(int fd, int wakeFd);
    int m_fd;
    int m_wakeFd; // an eventfd that interrupt() makes readable for good
#endif
    std::atomic<bool> m_interrupted{false};
};

} // namespace hl20
