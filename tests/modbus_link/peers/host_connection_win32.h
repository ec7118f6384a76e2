#pragma once
// A connection of a test program under Wine to the peer host (its port in
// HL20_PEER_HOST), and the program's command channel to it.

#include <winsock2.h>

#include <string>
#include <vector>

class HostConnection
{
public:
    // Throws std::runtime_error when the host cannot be reached.
    HostConnection();
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    bool writeLine(const std::string& line);
    // One line without its LF; false once the connection has ended.
    bool readLine(std::string& line);
    // Ends the connection; a readLine() in another thread returns false.
    void shutdown();

private:
    SOCKET m_socket = INVALID_SOCKET;
    std::string m_pending;
};

// Sends one command on the program's command channel and returns the
// values of the answer. Throws std::runtime_error with the host's reason
// when it answers "error", or when it is gone.
std::vector<std::string> hostCall(const std::string& command);
