#pragma once
// The serial link: RTU or ASCII framing over an open serial port.

#include "frames.h"
#include "serial_port.h"
#include "transport.h"

#include <atomic>
#include <memory>
#include <optional>

namespace hl20 {

// The longest a device takes from the end of a request to the first
// character of its answer: a small controller answers within a few
// milliseconds, and this leaves room for one that first writes its memory.
// What begins later is no answer to wait for.
constexpr std::chrono::milliseconds kLongestTurnaround{100};
// What a port's receive path may add before a character that has arrived can
// be read: a USB adapter's latency timer (16 ms by default) and the scheduler.
constexpr std::chrono::milliseconds kReceiveLatency{20};

// What is known of the answer to an exchange that failed before its answer
// was complete: it may still be on its way.
struct LateAnswer
{
    Deadline requestWritten{};
    size_t requestCharacters = 0;
    size_t longestAnswerCharacters = 0;
    // When its first character was read, if one was.
    std::optional<Deadline> firstRead;
};

// When the late answer has surely passed and the line may carry the next
// request. One that has not begun by the end of the request, the silent
// interval and the longest turnaround (plus the receive path's latency) will
// not come; one that has begun ends within its frame time. `gap` is the
// silence the framing wants between frames.
Deadline lateAnswerPassed(const LateAnswer& late, const LineTiming& line,
                          std::chrono::nanoseconds gap);

class SerialLink final : public Transport
{
public:
    enum class Framing { Rtu, Ascii };

    SerialLink(std::shared_ptr<SerialPort> port, Framing framing);
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // The line's settings, as COM_Setup applied them. Until then the link
    // assumes the slowest the settings offer (9600 bit/s, 12 bits a
    // character), which errs on the side of waiting longer.
    void setLineSettings(const LineSettings& settings);

    // Waits until the line may carry a request, purges, writes, then
    // collects until the answer is complete, proves malformed, or the
    // time-out passes; the wait ends as soon as input arrives rather than on
    // a polling tick.
    int32_t exchange(const Request& request, uint32_t timeoutMs,
                     std::atomic<uint32_t>& deviceError) override;
    void interrupt() override;

private:
    LineTiming timing() const;
    std::chrono::nanoseconds gap(const LineTiming& line) const;
    // After a failed exchange: the line is quiet once its answer has passed.
    void expectLateAnswer(const LateAnswer& late, const LineTiming& line);
    // Waits until the line is quiet, throwing away what arrives meanwhile;
    // false when interrupted.
    bool settle(const LineTiming& line);

    std::shared_ptr<SerialPort> m_port;
    Framing m_framing;
    RtuFramer m_rtu;
    AsciiFramer m_ascii;
    SerialFramer& m_framer;
    uint8_t m_transmit[kAsciiRequestSize];
    uint8_t m_chunk[kFrameBufferSize];
    // COM_Setup runs beside requests; the exchange reads these once.
    std::atomic<uint32_t> m_baud{9600};
    std::atomic<uint32_t> m_bitsPerCharacter{12};
    // The next request waits until then: the RTU silent interval after an
    // answer, or the time a late answer needs to pass.
    Deadline m_quietAt{};
    std::optional<LateAnswer> m_late;
};

} // namespace hl20
