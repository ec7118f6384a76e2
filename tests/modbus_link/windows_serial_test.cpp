// What only the Windows library has: ports above COM9, a port that another
// program holds, and a close from another thread while a request waits in
// an overlapped read.

#include "framing_link.h"
#include "hl20dll.h"
#include "scripted_peer.h"
#include "serial_line.h"
#include "windows_port_holder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kLongTimeoutMs = 20000;
const Bytes kData{0x12, 0x34, 0x56, 0x78};
const Bytes kRtuRead = withCrc({1, 3, 4, 0x12, 0x34, 0x56, 0x78});

int32_t read40(Bytes& data)
{
    uint8_t buffer[8]{};
    const int32_t result = MODBUS_Read03(1, 40, 2, buffer, sizeof buffer);
    data.assign(buffer, buffer + 4);
    return result;
}

// This test program started again to hold a port through the library
// (windows_test_main.cpp: --hold-port). It lets go when its input closes.
class PortHolder
{
public:
    explicit PortHolder(const std::wstring& port)
    {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" " + kHoldPortOption + L" " + port;
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        CreatePipe(&childIn, &m_toChild, &inherited, 0);
        CreatePipe(&m_fromChild, &childOut, &inherited, 0);
        SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        m_started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &m_process);
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    ~PortHolder()
    {
        release();
        CloseHandle(m_fromChild);
    }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // The holder's first line: kHeld once it has the port.
    std::string report()
    {
        std::string line;
        char c;
        DWORD n = 0;
        while (m_started && ReadFile(m_fromChild, &c, 1, &n, nullptr) && n == 1 && c != '\n')
            if (c != '\r') // the C runtime writes text lines with CR LF
                line += c;
        return line;
    }
    // Closes its input and waits until it has ended.
    bool release()
    {
        if (!m_started)
            return false;
        CloseHandle(m_toChild);
        m_started = false;
        const bool ended = WaitForSingleObject(m_process.hProcess, 30000) == WAIT_OBJECT_0;
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        return ended;
    }

private:
    HANDLE m_toChild = nullptr;
    HANDLE m_fromChild = nullptr;
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

// CreateFileW finds COM1 to COM9 by their bare names only; from COM10 on a
// port is reached through its device path alone.
TEST(WindowsSerial, PortsAboveCom9OpenByTheirName)
{
    auto line = SerialLine::create(10);
    ASSERT_EQ(line->portName(), L"COM10");
    auto peer = ScriptedPeer::serial(*line);
    FramingLink link;
    ASSERT_EQ(link.openSerial(Framing::Rtu, L"COM10"), HL20_OPEN_OK);
    peer->enqueue(ScriptedAnswer{{kRtuRead}});
    DLL_SetIOTimeout(kLongTimeoutMs);
    Bytes data;
    EXPECT_EQ(read40(data), 4);
    EXPECT_EQ(data, kData);
}

// Another station program has the port: COM_Open fails as on POSIX, and
// succeeds once that program has let go.
TEST(WindowsSerial, PortHeldByAnotherProgramIsRefused)
{
    auto line = SerialLine::create();
    PortHolder holder(line->portName());
    ASSERT_EQ(holder.report(), kHeld);
    EXPECT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_PORT_FAILED);
    EXPECT_EQ(COM_IsOpen(), 0);
    ASSERT_TRUE(holder.release());
    EXPECT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_OK);
    EXPECT_EQ(COM_Close(), HL20_OPEN_OK);
}

// The window thread disconnects while the poll thread waits for an answer
// in an overlapped read. The read must really be cancelled: the port opens
// again at once, and the next answer is not eaten by a read left behind.
TEST(WindowsSerial, CloseDuringARequestLetsThePortGoAtOnce)
{
    auto line = SerialLine::create();
    auto peer = ScriptedPeer::serial(*line);
    FramingLink link;
    ASSERT_EQ(link.openSerial(Framing::Rtu, line->portName()), HL20_OPEN_OK);
    DLL_SetIOTimeout(600000);
    auto request = std::async(std::launch::async, [] {
        Bytes data;
        return read40(data);
    });
    ASSERT_TRUE(peer->waitForRequests(1));
    EXPECT_EQ(COM_Close(), HL20_OPEN_OK);
    ASSERT_EQ(request.wait_for(60s), std::future_status::ready) << "the request kept waiting";
    EXPECT_EQ(request.get(), HL20_IO_ERROR);

    ASSERT_EQ(link.openSerial(Framing::Rtu, line->portName()), HL20_OPEN_OK);
    peer->enqueue(ScriptedAnswer{{kRtuRead}});
    DLL_SetIOTimeout(kLongTimeoutMs);
    Bytes data;
    EXPECT_EQ(read40(data), 4);
    EXPECT_EQ(data, kData);
}

} // namespace
