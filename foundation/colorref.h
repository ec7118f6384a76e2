#pragma once
// Colours as the settings record stores them: Windows colour values
// 0x00BBGGRR. Core code keeps colours in this form; only the painting code
// turns them into QColor.

#include <cstdint>

namespace colorref {

constexpr uint32_t rgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
constexpr int red(uint32_t c)
{
    return int(c & 0xFF);
}
constexpr int green(uint32_t c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blue(uint32_t c)
{
    return int((c >> 16) & 0xFF);
}

} // namespace colorref
