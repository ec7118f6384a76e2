/*
 * Creates and holds the pseudo-terminal pair behind the simulated serial port. open() makes the
 * master, names and opens the slave, and sets the slave raw at the requested speed and stop bits.
 * placeLink() can then point a symlink at the slave path that open() recorded, so it must come
 * after open(). The destructor undoes both: it removes the link only if it still names this slave,
 * then closes the slave and the master.
 */
#include "pty_port.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace hlc20 {

namespace {

// Reads errno at the moment of the call, so it must run straight after the failing call, before
// anything else can overwrite errno.
std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

PtyPort::~PtyPort()
{
    if (!m_linkPath.empty()) {
        // Remove the link only while it still points at our terminal.
        char target[PATH_MAX];
        // readlink does not terminate its result, so exactly n bytes are compared. A link that was
        // since removed gives n <= 0, and one that now points elsewhere does not match; both are
        // left alone.
        const ssize_t n = readlink(m_linkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)) == m_slavePath)
            unlink(m_linkPath.c_str());
    }
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
}

bool PtyPort::open(int baud, int stopBits, std::string* error)
{
    // The master is non-blocking so the event loop can read and write it without stalling. A
    // failure at any of the three steps returns at once.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = systemError("cannot create a pseudo-terminal");
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("cannot name the pseudo-terminal");
        return false;
    }
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        *error = systemError("cannot open " + m_slavePath);
        return false;
    }
    termios t{};
    tcgetattr(m_slave, &t);
    // Raw from the start: no echo, no line editing, no CR/LF mapping, or the
    // terminal would answer the device's own bytes before a master sets it.
    cfmakeraw(&t);
    // Any value but 19200 gives 9600; the option parser only lets these two through.
    const speed_t speed = baud == 19200 ? B19200 : B9600;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    // Eight data bits and no parity, with one stop bit unless two are asked for. CLOCAL ignores
    // modem lines and CREAD enables the receiver. The device's data-bit and parity settings are
    // not applied to the terminal here.
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE | PARENB | CSTOPB)) | CS8 | CREAD | CLOCAL;
    if (stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (tcsetattr(m_slave, TCSANOW, &t) != 0) {
        *error = systemError("cannot set up " + m_slavePath);
        return false;
    }
    return true;
}

bool PtyPort::placeLink(const std::string& path, std::string* error)
{
    struct stat st
    {
    };
    // lstat rather than stat, so a dangling symlink is still recognised as a link and replaced.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            *error = "cannot place the link: " + path + " exists and is not a symlink";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(m_slavePath.c_str(), path.c_str()) != 0) {
        *error = systemError("cannot place the link " + path);
        return false;
    }
    m_linkPath = path;
    return true;
}

} // namespace hlc20
