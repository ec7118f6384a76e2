/*
 * Opens a pseudo-terminal master, opens its slave by path and sets the slave to raw mode, keeping
 * both descriptors and the slave path until the destructor closes them.
 */
#include "pty_pair.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    // O_NOCTTY stops the terminal from becoming the process's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of child processes.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        throw std::runtime_error("cannot open the pseudo-terminal slave");
    // Raw from the start: a cooked slave would echo what the peer writes.
    termios t{};
    tcgetattr(m_slave, &t);
    cfmakeraw(&t);
    tcsetattr(m_slave, TCSANOW, &t);
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}
