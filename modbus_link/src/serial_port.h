#pragma once
// A serial port as the serial link needs it: open by path, line settings,
// purge, one frame out, and a wait for input that ends at a deadline or when
// another thread closes the link. Implemented over termios on POSIX.

#include "deadline.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

#if !defined(_WIN32)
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

// The device path of a port name: a name starting with '/' is a path
// already, any other name lives under /dev ("ttyUSB0" -> "/dev/ttyUSB0").
// Wide characters are encoded as UTF-8.
std::string serialDevicePath(const wchar_t* name);

#if !defined(_WIN32)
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

    // Opens an existing terminal device for exclusive use; null when the
    // path does not exist, is no terminal or is in use.
    static std::unique_ptr<SerialPort> open(const std::string& path);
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
    SerialPort(int fd, int wakeFd);
    int m_fd;
    int m_wakeFd; // an eventfd that interrupt() makes readable for good
    std::atomic<bool> m_interrupted{false};
};

} // namespace hl20
