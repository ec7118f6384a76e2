#include "client_places.h"

#include <algorithm>

namespace hlc20 {

namespace {

// Unit identifier and function code at least; at most the largest PDU.
constexpr size_t kShortestBody = 2;
constexpr size_t kLongestBody = 254;

} // namespace

bool TcpRequestClock::feed(const uint8_t* data, size_t size, int64_t nowMs)
{
    bool timely = false;
    size_t at = 0;
    while (at < size) {
        if (m_have < sizeof m_header) {
            if (m_have == 0)
                m_firstMs = nowMs;
            m_header[m_have++] = data[at++];
            if (m_have == sizeof m_header) {
                m_left = size_t(m_header[4]) << 8 | m_header[5];
                // No Modbus/TCP frame: the server drops what it holds, so
                // counting starts over with the next byte.
                if (m_left < kShortestBody || m_left > kLongestBody)
                    m_have = 0;
            }
            continue;
        }
        const size_t take = std::min(m_left, size - at);
        at += take;
        m_left -= take;
        if (m_left == 0) {
            timely = timely || nowMs - m_firstMs <= kTcpFrameTimeMs;
            m_have = 0;
        }
    }
    return timely;
}

} // namespace hlc20
