/*
 * Reads the serial settings a master has set on the pseudo-terminal from its termios, and compares
 * them with the device's settings so that a master on a mismatched line goes unheard.
 * probeTerminal tests whether the terminal keeps a requested data size and parity at all.
 * lineMatches checks those two properties only where the probe found them kept. describeLine
 * renders either side as text such as "9600 8E1".
 */
#include "line_settings.h"

#include <string>
#include <termios.h>

namespace hlc20 {

namespace {

// Any speed not listed gives 0, so lineMatches then fails unless the device's baud is also 0.
int baudOf(speed_t s)
{
    switch (s) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

} // namespace

std::optional<ObservedLine> observeLine(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return std::nullopt;
    ObservedLine l;
    l.baud = baudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        l.dataBits = 5;
        break;
    case CS6:
        l.dataBits = 6;
        break;
    case CS7:
        l.dataBits = 7;
        break;
    // Any character size other than CS5 to CS7 counts as 8 bits.
    default:
        l.dataBits = 8;
        break;
    }
    l.parity = (t.c_cflag & PARENB) != 0;
    l.oddParity = (t.c_cflag & PARODD) != 0;
    l.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return l;
}

TerminalKeeps probeTerminal(int fd)
{
    TerminalKeeps keeps;
    termios old{};
    if (tcgetattr(fd, &old) != 0)
        return keeps;
    // Each property on its own: some kernels refuse 7 bits without parity.
    termios t = old;
    // Requests 7 bits with parity and reads the settings back; each property counts as kept only
    // if it survived.
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE)) | CS7 | PARENB;
    if (tcsetattr(fd, TCSANOW, &t) == 0) {
        termios back{};
        if (tcgetattr(fd, &back) == 0) {
            keeps.dataBits = (back.c_cflag & CSIZE) == CS7;
            keeps.parity = (back.c_cflag & PARENB) != 0;
        }
    }
    // Restores the original settings whether or not the probe took effect.
    tcsetattr(fd, TCSANOW, &old);
    return keeps;
}

bool lineMatches(const ObservedLine& line, const CommSettings& device, const TerminalKeeps& keeps)
{
    if (line.baud != device.baud || line.stopBits != device.stopBits)
        return false;
    if (keeps.dataBits && line.dataBits != device.dataBits)
        return false;
    if (keeps.parity) {
        const bool even = line.parity && !line.oddParity;
        if (line.parity != device.evenParity || (line.parity && !even))
            return false;
    }
    return true;
}

std::string describeLine(const CommSettings& c)
{
    return std::to_string(c.baud) + " " + std::to_string(c.dataBits) + (c.evenParity ? "E" : "N") +
           std::to_string(c.stopBits);
}

std::string describeLine(const ObservedLine& l)
{
    const char* parity = !l.parity ? "N" : (l.oddParity ? "O" : "E");
    return std::to_string(l.baud) + " " + std::to_string(l.dataBits) + parity +
           std::to_string(l.stopBits);
}

} // namespace hlc20
