#pragma once
// A pseudo-terminal pair standing in for a serial line: the library opens
// the slave by its path, a peer works on the master descriptor. The pair
// keeps a slave descriptor of its own open so the master never sees a
// hang-up between two opens of the slave.

#include <string>

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    // A descriptor of the slave, for looking at its line settings.
    int slave() const { return m_slave; }
    const std::string& slavePath() const { return m_slavePath; }
    std::wstring slavePathWide() const
    {
        return std::wstring(m_slavePath.begin(), m_slavePath.end());
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
