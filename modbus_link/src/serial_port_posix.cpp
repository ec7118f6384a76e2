// POSIX serial port over termios.

#include "serial_port.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace hl20 {
namespace {

void appendUtf8(std::string& out, wchar_t wc)
{
    const auto c = static_cast<uint32_t>(wc);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string serialDevicePath(const wchar_t* name)
{
    std::string path = name[0] == L'/' ? "" : "/dev/";
    for (const wchar_t* p = name; *p; ++p)
        appendUtf8(path, *p);
    return path;
}

void applyLineSettings(const LineSettings& settings, termios& t)
{
    // Binary: no input translation, no parity check or marking of received
    // bytes, no software flow control, no output processing, no line
    // editing, echo or signals.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                        IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // Framing; no hardware flow control. CLOCAL ignores the modem lines and
    // HUPCL is left alone, so DTR and RTS stay as the system keeps them.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag |= settings.dataBits == 7 ? CS7 : CS8;
    if (settings.evenParity)
        t.c_cflag |= PARENB;
    if (settings.stopBits == 2)
        t.c_cflag |= CSTOPB;
    // A read returns at once with whatever is queued.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    const speed_t speed = settings.baud == 19200 ? B19200 : B9600;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
}

std::unique_ptr<SerialPort> SerialPort::open(const DevicePath& path)
{
    // Non-blocking so that a modem port without carrier cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<SerialPort>(new SerialPort(fd, wakeFd));
}

SerialPort::SerialPort(int fd, int wakeFd) : m_fd(fd), m_wakeFd(wakeFd) {}

SerialPort::~SerialPort()
{
    tcflush(m_fd, TCIOFLUSH);
    // Exclusive use is a property of the terminal, not of this descriptor:
    // end it, or the next open fails while anyone else holds the terminal.
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    ::close(m_wakeFd);
}

namespace {

// Unix98 pseudo-terminal slaves use majors 136 to 143 on Linux.
bool isPseudoTerminal(int fd)
{
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

} // namespace

bool SerialPort::configure(const LineSettings& settings)
{
    termios wanted{};
    if (tcgetattr(m_fd, &wanted) != 0)
        return false;
    applyLineSettings(settings, wanted);
    if (tcsetattr(m_fd, TCSANOW, &wanted) == 0)
        return true;
    // A pseudo-terminal always carries 8 bits without parity and may refuse
    // a change of nothing but those. That terminal keeps its own character
    // format; it did not refuse the line settings.
    termios now{};
    // A real port that refuses the character format has refused a setting.
    if (errno != EINVAL || !isPseudoTerminal(m_fd) || tcgetattr(m_fd, &now) != 0)
        return false;
    const tcflag_t format = CSIZE | PARENB | PARODD;
    return now.c_iflag == wanted.c_iflag && now.c_oflag == wanted.c_oflag &&
           now.c_lflag == wanted.c_lflag && (now.c_cflag & ~format) == (wanted.c_cflag & ~format) &&
           cfgetispeed(&now) == cfgetispeed(&wanted) && cfgetospeed(&now) == cfgetospeed(&wanted) &&
           now.c_cc[VMIN] == 0 && now.c_cc[VTIME] == 0;
}

void SerialPort::purge()
{
    tcflush(m_fd, TCIOFLUSH);
}

bool SerialPort::write(const uint8_t* data, size_t size, Deadline deadline)
{
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::write(m_fd, data + sent, size - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
        if (pollUntil(fds, 2, deadline) <= 0 || fds[1].revents != 0 ||
            (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}

SerialPort::Wait SerialPort::waitReadable(Deadline deadline)
{
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    const int rc = pollUntil(fds, 2, deadline);
    if (rc < 0)
        return Wait::Failed;
    if (fds[1].revents != 0)
        return Wait::Interrupted;
    if (fds[0].revents & (POLLHUP | POLLERR))
        return Wait::HungUp;
    if (fds[0].revents & POLLIN)
        return Wait::Readable;
    if (fds[0].revents & POLLNVAL)
        return Wait::Failed;
    return Wait::TimedOut;
}

ssize_t SerialPort::read(uint8_t* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size);
        if (n >= 0)
            return n;
        if (errno == EAGAIN)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

void SerialPort::interrupt()
{
    m_interrupted = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

bool SerialPort::interrupted() const
{
    return m_interrupted;
}

} // namespace hl20
