#pragma once
// What the suites that talk to a peer through the exported functions share:
// the three framings, and the library's link opened in one of them the way
// the program opens it, closed again however the test ends.

#include "hl20dll.h"

#include <cstdint>
#include <ostream>
#include <string>

enum class Framing { Rtu, Ascii, Tcp };

inline const char* framingName(Framing f)
{
    return f == Framing::Rtu ? "Rtu" : f == Framing::Ascii ? "Ascii" : "Tcp";
}

// Test names and failure messages carry the framing's name, not its bytes.
inline void PrintTo(Framing f, std::ostream* os)
{
    *os << framingName(f);
}

// The library serves one link at a time; this object opens it and closes
// both kinds when it goes away. Declare it after the peer it talks to, so
// the link is closed before the peer stops.
class FramingLink
{
public:
    FramingLink() = default;
    FramingLink(const FramingLink&) = delete;
    FramingLink& operator=(const FramingLink&) = delete;
    ~FramingLink()
    {
        COM_Close();
        TCP_Close();
        DLL_SetIOProtocol(0);
    }

    // The serial port at `path` in RTU or ASCII at 19200 baud, one stop bit,
    // no parity, 8 data bits for RTU and 7 for ASCII (a pseudo-terminal keeps
    // 8, which ASCII frames survive). Returns HL20_OPEN_OK or the code of the
    // first call that failed.
    int32_t openSerial(Framing framing, const std::wstring& path)
    {
        const bool ascii = framing == Framing::Ascii;
        DLL_SetIOProtocol(ascii ? 1 : 0);
        const int32_t opened = COM_Open(path.c_str());
        if (opened != HL20_OPEN_OK)
            return opened;
        return COM_Setup(1, ascii ? 0 : 1, 0, 0);
    }

    // Modbus/TCP to the loopback address.
    int32_t openTcp(int port) { return TCP_Open(L"127.0.0.1", static_cast<uint32_t>(port)); }
};
