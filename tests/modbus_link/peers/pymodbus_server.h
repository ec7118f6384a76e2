#pragma once
// Runs pymodbus_ascii_server.py with Debian's Python and hands out the
// pseudo-terminal path it serves behind. The server ends with this object.

#include <string>
#include <sys/types.h>

class PymodbusServer
{
public:
    PymodbusServer();
    ~PymodbusServer();
    PymodbusServer(const PymodbusServer&) = delete;
    PymodbusServer& operator=(const PymodbusServer&) = delete;

    // Empty when the server did not come up.
    const std::string& portPath() const { return m_path; }
    std::wstring portPathWide() const { return std::wstring(m_path.begin(), m_path.end()); }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_path;
};
