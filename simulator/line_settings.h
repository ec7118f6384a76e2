#pragma once
// What a master set on the simulated serial line, read from the terminal's
// termios, and whether that matches the device. A real device on an RS-485
// line hears only garbage when speed, framing, parity or stop bits differ;
// here it hears nothing. A pseudo-terminal keeps speed and stop bits, but
// Linux drops data bits and parity, so those are compared only on a terminal
// found to keep them.

#include "device_model.h"

#include <optional>
#include <string>

namespace hlc20 {

struct ObservedLine
{
    int baud = 0;
    int dataBits = 8;
    bool parity = false;
    bool oddParity = false;
    int stopBits = 1;
};

struct TerminalKeeps
{
    bool dataBits = false;
    bool parity = false;
};

// Reads the settings of the terminal `fd`; nullopt when it is no terminal.
std::optional<ObservedLine> observeLine(int fd);
// Tries 7 data bits and even parity on `fd` and puts the old settings back.
TerminalKeeps probeTerminal(int fd);
bool lineMatches(const ObservedLine& line, const CommSettings& device, const TerminalKeeps& keeps);
// "9600 8N2"
std::string describeLine(const CommSettings& c);
std::string describeLine(const ObservedLine& l);

} // namespace hlc20
