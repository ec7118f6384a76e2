#include "serial_link.h"

#include "hl20dll.h"

#include <algorithm>

namespace hl20 {

namespace {

using Clock = std::chrono::steady_clock;

// An exception answer, the shortest a device gives.
constexpr size_t kShortestAnswer = 5;

} // namespace

LineSettings lineSettingsFromIndexes(uint32_t speed, uint32_t dataBits, uint32_t parity,
                                     uint32_t stopBits)
{
    LineSettings s;
    s.baud = speed == 1 ? 19200 : 9600;
    s.dataBits = dataBits == 0 ? 7 : 8;
    s.evenParity = parity == 1;
    s.stopBits = stopBits == 0 ? 1 : 2;
    return s;
}

Deadline lateAnswerPassed(const LateAnswer& late, const LineTiming& line,
                          std::chrono::nanoseconds gap)
{
    using std::chrono::duration_cast;
    if (late.firstRead) {
        // Begun: it ends within the time of the longest answer the request
        // allows, counted from its first character, and the line is quiet a
        // silent interval after.
        return *late.firstRead +
               duration_cast<Clock::duration>(line.characters(late.longestAnswerCharacters) + gap);
    }
    return late.requestWritten +
           duration_cast<Clock::duration>(line.characters(late.requestCharacters) + gap +
                                          kLongestTurnaround + kReceiveLatency);
}

SerialLink::SerialLink(std::shared_ptr<SerialPort> port, Framing framing)
    : m_port(std::move(port)), m_framing(framing),
      m_framer(framing == Framing::Ascii ? static_cast<SerialFramer&>(m_ascii)
                                         : static_cast<SerialFramer&>(m_rtu))
{
}

void SerialLink::setLineSettings(const LineSettings& settings)
{
    m_baud = settings.baud;
    m_bitsPerCharacter = 1 + settings.dataBits + (settings.evenParity ? 1 : 0) + settings.stopBits;
}

LineTiming SerialLink::timing() const
{
    return LineTiming(m_baud, m_bitsPerCharacter);
}

std::chrono::nanoseconds SerialLink::gap(const LineTiming& line) const
{
    // RTU frames are told apart by the silence between them; ASCII frames
    // by their ':' and CR LF.
    return m_framing == Framing::Rtu ? line.silentInterval() : std::chrono::nanoseconds{0};
}

int32_t SerialLink::exchange(const Request& request, uint32_t timeoutMs,
                             std::atomic<uint32_t>& deviceError)
{
    if (m_port->interrupted())
        return HL20_IO_ERROR;
    deviceError = 0;
    const LineTiming line = timing();
    if (!settle(line))
        return HL20_IO_ERROR;
    const size_t size = m_framer.buildRequest(request, m_transmit);
    // Whatever is left of an earlier, failed exchange must not be taken
    // for this answer.
    m_port->purge();
    const Deadline sending = Clock::now();
    if (!m_port->write(m_transmit, size, deadlineAfter(timeoutMs)))
        return HL20_IO_ERROR;
    LateAnswer late;
    late.requestWritten = Clock::now();
    late.requestCharacters = size;
    late.longestAnswerCharacters = m_framer.longestAnswerCharacters(request);
    m_framer.reset();
    const Deadline deadline = late.requestWritten + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const SerialPort::Wait wait = m_port->waitReadable(deadline);
        if (wait == SerialPort::Wait::TimedOut) {
            expectLateAnswer(late, line);
            return HL20_TIMEOUT;
        }
        if (wait == SerialPort::Wait::Interrupted || wait == SerialPort::Wait::Failed)
            return HL20_IO_ERROR;
        const ssize_t n = m_port->read(m_chunk, sizeof m_chunk);
        if (n < 0)
            return HL20_IO_ERROR;
        if (n == 0) {
            // A line that hung up with nothing queued will never answer.
            if (wait == SerialPort::Wait::HungUp)
                return HL20_IO_ERROR;
            continue;
        }
        const Deadline readAt = Clock::now();
        if (!late.firstRead)
            late.firstRead = readAt;
        switch (m_framer.feed(request, m_chunk, static_cast<size_t>(n))) {
        case Progress::More:
            continue;
        case Progress::Malformed:
            // Judged before its end: the rest is still on its way.
            expectLateAnswer(late, line);
            return HL20_MALFORMED;
        case Progress::Overflow:
            expectLateAnswer(late, line);
            return HL20_RX_OVERFLOW;
        case Progress::Complete:
            break;
        }
        // The silent interval separates frames on a wire. An answer that came
        // sooner than the shortest one can cross the line (the request, the
        // interval and an exception's 5 characters) crossed none: on a
        // pseudo-terminal or behind a buffering bridge there is no silence
        // to keep, and the next request may go at once.
        const auto wire = line.characters(size + kShortestAnswer) + gap(line);
        if (readAt - sending >= wire)
            m_quietAt = readAt + std::chrono::duration_cast<Clock::duration>(gap(line));
        const Outcome outcome = m_framer.check(request);
        if (outcome.result == HL20_DEVICE_EXCEPTION)
            deviceError = outcome.exceptionCode;
        return outcome.result;
    }
}

void SerialLink::expectLateAnswer(const LateAnswer& late, const LineTiming& line)
{
    m_late = late;
    m_quietAt = lateAnswerPassed(late, line, gap(line));
}

bool SerialLink::settle(const LineTiming& line)
{
    // Serial answers carry no transaction id: an answer that missed its
    // time-out and arrived after our next request was sent would be taken
    // for that request's answer, and the device's values would land in the
    // wrong registers from then on. So the next request waits until a late
    // answer has surely passed (lateAnswerPassed), and what arrives
    // meanwhile is thrown away. The wait is sized to the line, not to the
    // time-out: a search of silent addresses pays little more than its
    // time-outs.
    while (Clock::now() < m_quietAt) {
        const SerialPort::Wait wait = m_port->waitReadable(m_quietAt);
        if (wait == SerialPort::Wait::Interrupted)
            return false;
        if (wait == SerialPort::Wait::TimedOut || wait == SerialPort::Wait::Failed)
            break;
        const ssize_t n = m_port->read(m_chunk, sizeof m_chunk);
        if (n < 0 || (n == 0 && wait == SerialPort::Wait::HungUp))
            break;
        // A late answer that begins now ends within its frame time, which
        // may be sooner or later than the wait for its beginning.
        if (n > 0 && m_late && !m_late->firstRead) {
            m_late->firstRead = Clock::now();
            m_quietAt = lateAnswerPassed(*m_late, line, gap(line));
        }
    }
    m_late.reset();
    m_quietAt = {};
    return true;
}

void SerialLink::interrupt()
{
    m_port->interrupt();
}

} // namespace hl20
