#pragma once
// The simulated serial port: a pseudo-terminal pair. The device works on the
// master side; a master program opens the slave path (or a symlink to it).
// The simulator keeps the slave open itself so that its settings persist
// between the master's sessions and the master side never sees a hang-up.

#include <string>

namespace hlc20 {

class PtyPort
{
public:
    PtyPort() = default;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    // Creates the pair, raw, at `baud` with `stopBits`. False with `error` set.
    bool open(int baud, int stopBits, std::string* error);
    // Places a symlink to the slave at `path`, replacing an older symlink
    // there (never a regular file). Removed again by the destructor.
    bool placeLink(const std::string& path, std::string* error);

    int masterFd() const { return m_master; }
    int slaveFd() const { return m_slave; }
    const std::string& slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_linkPath;
};

} // namespace hlc20
