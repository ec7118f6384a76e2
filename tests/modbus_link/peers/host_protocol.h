#pragma once
// The text protocol between a test program under Wine and the peer host
// (peer_host.cpp): one command per line, answered by one line, "ok" and its
// values or "error" and the reason. Bytes travel as hex, "-" for none.

#include "serial_line.h"

#include <sstream>
#include <string>
#include <vector>

inline std::string toHex(const Bytes& bytes)
{
    if (bytes.empty())
        return "-";
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

inline Bytes fromHex(const std::string& text)
{
    Bytes bytes;
    if (text == "-")
        return bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}
