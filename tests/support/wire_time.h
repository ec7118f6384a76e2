#pragma once
// The arithmetic of a serial line, written apart from the library and the
// simulator so it can judge both: how long the characters of an exchange
// keep the line busy, and a DeviceLink that adds that time up for every
// request answered through it.
//
// A character is a start bit, the data bits, a parity bit when there is one
// and the stop bits. An RTU exchange is the request, the 3.5 silent
// characters that end it, the device's turnaround, the answer and another
// silent interval before the next request; an ASCII exchange is the request,
// the turnaround and the answer (CR LF ends each frame).

#include "support/forwarding_link.h"

#include <cstdint>
#include <mutex>

struct LineShape
{
    int baud = 9600;
    int dataBits = 8;
    bool parity = false;
    int stopBits = 2;
    bool ascii = false;
    double turnaroundMs = 5.0;

    double characterMs() const
    {
        return (1.0 + dataBits + (parity ? 1 : 0) + stopBits) * 1000.0 / baud;
    }
    double silentMs() const { return ascii ? 0.0 : (baud > 19200 ? 1.75 : 3.5 * characterMs()); }
    // Characters of a read request and of the answer with `count` registers.
    int readRequestChars() const { return ascii ? 17 : 8; }
    int readAnswerChars(int count) const { return ascii ? 11 + 4 * count : 5 + 2 * count; }
    // The line's time for one exchange, from the request's first character
    // to the moment the next request may begin.
    double exchangeMs(int requestChars, int answerChars) const
    {
        return (requestChars + answerChars) * characterMs() + 2 * silentMs() + turnaroundMs;
    }
    double readMs(int count) const
    {
        return exchangeMs(readRequestChars(), readAnswerChars(count));
    }
};

// Forwards to `inner`; every read answered with its registers adds their
// count and the wire time of its exchange.
class WireTally final : public ForwardingLink
{
public:
    WireTally(DeviceLink& inner, const LineShape& line) : ForwardingLink(inner), m_line(line) {}

    int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        return tally(count, m_inner.read03(slave, first, count, buffer, size));
    }
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override
    {
        return tally(count, m_inner.read04(slave, first, count, buffer, size));
    }

    struct Totals
    {
        int64_t reads = 0;
        int64_t failed = 0;
        int64_t registers = 0;
        double wireMs = 0;
    };
    Totals totals() const
    {
        std::lock_guard lock(m_mutex);
        return m_totals;
    }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_totals = {};
    }

private:
    int tally(uint32_t count, int result)
    {
        std::lock_guard lock(m_mutex);
        if (result == int(2 * count)) {
            ++m_totals.reads;
            m_totals.registers += count;
            m_totals.wireMs += m_line.readMs(int(count));
        } else {
            ++m_totals.failed;
        }
        return result;
    }

    LineShape m_line;
    mutable std::mutex m_mutex;
    Totals m_totals;
};
