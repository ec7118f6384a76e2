#pragma once
// A serial line between the library and a peer: the library opens it by
// portName(), a peer (or the test itself) works the far end. On POSIX a
// pseudo-terminal pair; on Windows, run under Wine, a COM port that the peer
// host maps to a pseudo-terminal whose far end it holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "pty_pair.h"
#endif

using Bytes = std::vector<uint8_t>;

// A device that exists but is no serial port.
#if defined(_WIN32)
inline constexpr const wchar_t* kNoSerialDevice = L"NUL";
#else
inline constexpr const wchar_t* kNoSerialDevice = L"/dev/null";
#endif

class SerialLine
{
public:
    // The line settings as the library's end has them.
    struct Settings
    {
        uint32_t baud = 0;
        bool twoStopBits = false;
        bool raw = false; // no line editing or echo, reads return at once
    };

    // comNumber: on Windows the COM port number to use (0: any free one);
    // ignored on POSIX.
    static std::unique_ptr<SerialLine> create(int comNumber = 0);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // What COM_Open takes.
    const std::wstring& portName() const { return m_portName; }
    // Writes `bytes` from the far end.
    bool inject(const Bytes& bytes);
    // Waits, up to a generous limit, until the library's end holds at least
    // `count` unread bytes.
    bool waitQueued(size_t count);
    // Waits, up to a generous limit, until the library's end has taken in
    // every byte sent to it.
    bool waitDrained();
    Settings settings();

#if defined(_WIN32)
    int hostId() const
    {
        return m_hostId;
    }
#else
    int ptyMaster() const
    {
        return m_pty.master();
    }
#endif

private:
    SerialLine() = default;
    std::wstring m_portName;
#if defined(_WIN32)
    int m_hostId = 0;
#else
    PtyPair m_pty;
#endif
};
