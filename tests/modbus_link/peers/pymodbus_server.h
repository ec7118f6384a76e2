#pragma once
// Runs pymodbus_ascii_server.py with Debian's Python and hands out the
// serial port it serves behind (a pseudo-terminal; on Windows a COM port
// that the peer host maps to it). The server ends with this object.

#include <string>
#include <sys/types.h>

class PymodbusServer
{
public:
    PymodbusServer();
    ~PymodbusServer();
    PymodbusServer(const PymodbusServer&) = delete;
    PymodbusServer& operator=(const PymodbusServer&) = delete;

    // What COM_Open takes; empty when the server did not come up.
    const std::wstring& portName() const { return m_portName; }
#if !defined(_WIN32)
    const std::string& portPath() const
    {
        return m_path;
    }
#endif

private:
    std::wstring m_portName;
#if defined(_WIN32)
    int m_hostId = 0;
#else
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_path;
#endif
};
