#pragma once
// Numbers typed by people, on the command line and the control channel: the
// whole text must be the number, inside the range given.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace hlc20 {

inline bool parseInteger(const std::string& s, long lo, long hi, long* out)
{
    long v = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

inline bool parseReal(const std::string& s, double lo, double hi, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace hlc20
