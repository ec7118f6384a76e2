/*
 * Backs SerialLine with its PtyPair: the library opens the slave path as portName, inject writes
 * at the master, and the waits and settings read the pair's own slave descriptor.
 */
#include "serial_line.h"

#include <chrono>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

std::unique_ptr<SerialLine> SerialLine::create(int)
{
    std::unique_ptr<SerialLine> line(new SerialLine);
    line->m_portName = line->m_pty.slavePathWide();
    return line;
}

SerialLine::~SerialLine() = default;

bool SerialLine::inject(const Bytes& bytes)
{
    // One write; a short or failed write is false, with nothing retried.
    return ::write(m_pty.master(), bytes.data(), bytes.size()) ==
           static_cast<ssize_t>(bytes.size());
}

namespace {
// Polls the terminal's input queue until it holds what `wanted` accepts:
// the event a test goes on from, whatever the load.
template <typename Wanted>
bool queueReaches(int fd, Wanted wanted)
{
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + 30s;
    int queued = 0;
    // FIONREAD gives the unread bytes in the slave's input queue, polled each millisecond for up
    // to 30 seconds; if the ioctl fails the loop stops and the last count decides.
    while (ioctl(fd, FIONREAD, &queued) == 0 && !wanted(static_cast<size_t>(queued))) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return wanted(static_cast<size_t>(queued));
}
} // namespace

bool SerialLine::waitQueued(size_t count)
{
    return queueReaches(m_pty.slave(), [count](size_t queued) { return queued >= count; });
}

bool SerialLine::waitDrained()
{
    return queueReaches(m_pty.slave(), [](size_t queued) { return queued == 0; });
}

SerialLine::Settings SerialLine::settings()
{
    Settings s;
    termios t{};
    if (tcgetattr(m_pty.slave(), &t) != 0)
        return s;
    const speed_t speed = cfgetospeed(&t);
    // Only 19200 and 9600 are recognised; any other speed gives 0, as does a failed tcgetattr
    // above.
    s.baud = speed == B19200 ? 19200 : speed == B9600 ? 9600 : 0;
    s.twoStopBits = (t.c_cflag & CSTOPB) != 0;
    s.raw = (t.c_lflag & (ICANON | ECHO)) == 0 && t.c_cc[VMIN] == 0;
    return s;
}
