#pragma once
// A loopback TCP port that refuses connections: bound, but nobody listens.

#include <cstdint>

class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    uint32_t port() const { return m_port; }

private:
    intptr_t m_socket = -1;
    uint32_t m_port = 0;
};
