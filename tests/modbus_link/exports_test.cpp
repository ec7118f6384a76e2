// The link-state rules of the exported functions: which close detaches
// what, the dummy link, opening errors, COM_Setup on a real terminal.

#include "hl20dll.h"
#include "libmodbus_server.h"
#include "refusing_port.h"
#include "scripted_peer.h"
#include "serial_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts and ends with nothing open.
class Exports : public ::testing::Test
{
protected:
    void SetUp() override { closeAll(); }
    void TearDown() override { closeAll(); }
    // Closes all three kinds of link and resets the framing to 0 and the time-out to 5000 ms; the
    // exported functions take no handle, so these settings would otherwise carry over from one
    // test to the next.
    static void closeAll()
    {
        COM_Close();
        TCP_Close();
        DEBUG_Close();
        DLL_SetIOProtocol(0);
        DLL_SetIOTimeout(5000);
    }
    // Reads one holding register at address 0 of slave 1; without a buffer it uses 8 local bytes,
    // room enough for any framing, so callers that want only the result code pass nothing.
    static int32_t read03(uint8_t* buffer = nullptr, uint32_t size = 0)
    {
        uint8_t own[8];
        return buffer ? MODBUS_Read03(1, 0, 1, buffer, size) : MODBUS_Read03(1, 0, 1, own, 8);
    }
};

TEST_F(Exports, WithoutLinkRequestsFailAtOnceAndLeaveTheDeviceError)
{
    auto peer = ScriptedPeer::tcp();
    ASSERT_EQ(TCP_Open(L"127.0.0.1", static_cast<uint32_t>(peer->port())), HL20_OPEN_OK);
    // The peer answers with exception code 4, so a device error is on record before the link
    // closes.
    peer->enqueue([](const Bytes& r) {
        return ScriptedAnswer{{tcpFrame(tcpTransaction(r), 1, {0x83, 4})}};
    });
    EXPECT_EQ(read03(), HL20_DEVICE_EXCEPTION);
    EXPECT_EQ(MODBUS_GetDeviceError(), 4u);
    EXPECT_EQ(TCP_Close(), HL20_OPEN_OK);

    const int32_t value = 5;
    // With no link left, every request fails with HL20_IO_ERROR and the device error still reads
    // 4; even a null buffer with size 0 draws HL20_IO_ERROR here, not a buffer-size result.
    EXPECT_EQ(read03(), HL20_IO_ERROR);
    EXPECT_EQ(MODBUS_Read04(1, 0, 1, nullptr, 0), HL20_IO_ERROR);
    EXPECT_EQ(MODBUS_Write06(1, 0, &value), HL20_IO_ERROR);
    EXPECT_EQ(MODBUS_GetDeviceError(), 4u);
}

TEST_F(Exports, DummyLinkConfirmsEverythingAndStoresNothing)
{
    EXPECT_EQ(DEBUG_Open(), HL20_OPEN_OK);
    uint8_t buffer[4] = {0xA5, 0xA5, 0xA5, 0xA5};
    const int32_t value = -1;
    // The dummy link returns 1 for writes and reads alike and leaves the buffer's 0xA5 pattern as
    // it was.
    EXPECT_EQ(MODBUS_Write06(1, 237, &value), 1);
    EXPECT_EQ(MODBUS_Read03(1, 0, 2, buffer, sizeof buffer), 1);
    EXPECT_EQ(MODBUS_Read04(1, 0, 2, buffer, sizeof buffer), 1);
    for (uint8_t b : buffer)
        EXPECT_EQ(b, 0xA5);
    EXPECT_EQ(COM_IsOpen(), 0);
    EXPECT_EQ(TCP_IsOpen(), 0);
    EXPECT_EQ(DEBUG_Close(), HL20_OPEN_OK);
    EXPECT_EQ(read03(), HL20_IO_ERROR);
}

TEST_F(Exports, EveryCloseDetachesWhicheverLinkServes)
{
    // COM_Close and TCP_Close detach the dummy link just as DEBUG_Close does: reads return 1
    // before the close and HL20_IO_ERROR after it.
    for (auto close : {&COM_Close, &TCP_Close, &DEBUG_Close}) {
        ASSERT_EQ(DEBUG_Open(), HL20_OPEN_OK);
        ASSERT_EQ(read03(), 1);
        EXPECT_EQ(close(), 0);
        EXPECT_EQ(read03(), HL20_IO_ERROR);
    }
}

TEST_F(Exports, EachKindOfLinkKeepsItsTransportWhenAnotherServes)
{
    auto line = SerialLine::create();
    auto server = LibmodbusServer::tcp();
    ASSERT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_OK);
    // Once TCP opens after COM, TCP serves requests while the COM port stays open.
    ASSERT_EQ(TCP_Open(L"127.0.0.1", static_cast<uint32_t>(server->port())), HL20_OPEN_OK);
    EXPECT_EQ(COM_IsOpen(), 1);
    uint8_t buffer[4];
    EXPECT_EQ(MODBUS_Read03(1, 100, 2, buffer, sizeof buffer), 4) << "requests go over TCP";

    // Closing COM also detaches the serving TCP link, so reads fail with HL20_IO_ERROR.
    EXPECT_EQ(COM_Close(), HL20_OPEN_OK);
    EXPECT_EQ(COM_IsOpen(), 0);
    EXPECT_EQ(TCP_IsOpen(), 1) << "the socket stays although no request uses it";
    EXPECT_EQ(MODBUS_Read03(1, 100, 2, buffer, sizeof buffer), HL20_IO_ERROR);
}

TEST_F(Exports, FramingIsFixedWhenThePortOpens)
{
    auto line = SerialLine::create();
    auto peer = ScriptedPeer::serial(*line);
    // 50 ms keeps the two unanswered requests short.
    DLL_SetIOTimeout(50);
    ASSERT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_OK);
    // Set after COM_Open, protocol 1 does not change this port's framing: the first captured
    // request is RTU with a CRC, and only the reopen sends ASCII.
    DLL_SetIOProtocol(1);
    EXPECT_EQ(read03(), HL20_TIMEOUT);
    ASSERT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_OK) << "a port reopens after its close";
    EXPECT_EQ(read03(), HL20_TIMEOUT);
    ASSERT_TRUE(peer->waitForRequests(2));
    const auto requests = peer->requests();
    EXPECT_EQ(requests[0], withCrc({1, 3, 0, 0, 0, 1}));
    EXPECT_EQ(requests[1], asText(":010300000001FB\r\n"));
}

TEST_F(Exports, ComOpenRefusesWhatIsNoUsablePort)
{
    struct Case
    {
        std::wstring name;
        int32_t result;
    };
    // 250 characters are refused as too long; 249 pass that check and fail only when the port is
    // opened.
    const Case cases[] = {
        {std::wstring(250, L'x'), HL20_OPEN_NAME_TOO_LONG},
        {std::wstring(249, L'x'), HL20_OPEN_PORT_FAILED},
        {L"", HL20_OPEN_PORT_FAILED},
        {L"hl20-no-such-port", HL20_OPEN_PORT_FAILED},
        {kNoSerialDevice, HL20_OPEN_PORT_FAILED}, // exists, but is no serial port
    };
    for (const Case& c : cases) {
        // Each case starts from the dummy link, which shows that a failed open also detaches
        // whatever link was serving.
        ASSERT_EQ(DEBUG_Open(), HL20_OPEN_OK);
        EXPECT_EQ(COM_Open(c.name.c_str()), c.result) << c.name.size();
        EXPECT_EQ(COM_IsOpen(), 0);
        EXPECT_EQ(read03(), HL20_IO_ERROR) << "a failed open leaves no link";
    }
    EXPECT_EQ(COM_Open(nullptr), HL20_OPEN_PORT_FAILED);
    // COM_Setup without an open port reports HL20_SETUP_NO_PORT.
    EXPECT_EQ(COM_Setup(1, 1, 0, 0), HL20_SETUP_NO_PORT);
}

// A pseudo-terminal keeps speed and stop bits but not data bits or parity;
// that it keeps its own character format is no refusal, also when nothing
// else changes (a reconnect with the same settings).
TEST_F(Exports, ComSetupSetsSpeedAndStopBitsOfTheTerminal)
{
#if defined(_WIN32)
    // Under Wine each part of SetCommState reaches the pseudo-terminal,
    // which refuses 7 data bits or parity outright when they are all that
    // part changes, and a Win32 port cannot tell that from a port that
    // refuses them: there the rows keep 8 data bits without parity.
    constexpr uint32_t kSevenBits = 1, kEvenParity = 0;
#else
    constexpr uint32_t kSevenBits = 0, kEvenParity = 1;
#endif
    auto line = SerialLine::create();
    ASSERT_EQ(COM_Open(line->portName().c_str()), HL20_OPEN_OK);
    struct Case
    {
        uint32_t speed, dataBits, parity, stopBits;
        uint32_t baud;
        bool twoStopBits;
    };
    // Speed code 0 gives 9600 and 1 gives 19200, and stop-bit code 0 gives one stop bit; code 7
    // gives 9600 for speed and two stop bits. Repeated rows apply settings that are already in
    // place, which must still succeed.
    for (const Case& c :
         {Case{0, 1, 0, 0, 9600, false}, Case{1, 1, 0, 1, 19200, true},
          Case{7, 1, 0, 7, 9600, true}, Case{1, kSevenBits, 0, 0, 19200, false},
          Case{1, kSevenBits, 0, 0, 19200, false}, Case{0, kSevenBits, kEvenParity, 1, 9600, true},
          Case{0, kSevenBits, kEvenParity, 1, 9600, true}}) {
        SCOPED_TRACE(testing::Message() << c.speed << c.dataBits << c.parity << c.stopBits);
        ASSERT_EQ(COM_Setup(c.speed, c.dataBits, c.parity, c.stopBits), HL20_OPEN_OK);
        const SerialLine::Settings seen = line->settings();
        EXPECT_EQ(seen.baud, c.baud);
        EXPECT_EQ(seen.twoStopBits, c.twoStopBits);
        // The terminal stays in raw mode after every setup.
        EXPECT_TRUE(seen.raw);
    }
}

TEST_F(Exports, TcpOpenFailuresLeaveTheSocketUntilTcpClose)
{
    const RefusingPort refusing;
    const uint32_t port = refusing.port();

    // A host name, an out-of-range octet, a three-part address and a refused connect each fail to
    // connect but leave the socket, so TCP_IsOpen reads 1 while requests still find no link until
    // TCP_Close.
    for (const wchar_t* text : {L"localhost", L"256.1.1.1", L"127.0.0", L"127.0.0.1"}) {
        EXPECT_EQ(TCP_Open(text, port), HL20_OPEN_CONNECT_FAILED) << std::wstring(text).size();
        EXPECT_EQ(TCP_IsOpen(), 1);
        EXPECT_EQ(read03(), HL20_IO_ERROR);
        EXPECT_EQ(TCP_Close(), HL20_OPEN_OK);
        EXPECT_EQ(TCP_IsOpen(), 0);
    }
    // A null host fails earlier, with HL20_OPEN_NO_SOCKET, and leaves nothing open.
    EXPECT_EQ(TCP_Open(nullptr, 502), HL20_OPEN_NO_SOCKET);
    EXPECT_EQ(TCP_IsOpen(), 0);
}

TEST_F(Exports, SettersStoreWithoutSideEffects)
{
    // The flag reads back exactly as stored, and storing it opens no link.
    DLL_SetUserFlag(0xDEADBEEF);
    EXPECT_EQ(DLL_GetUserFlag(), 0xDEADBEEFu);
    EXPECT_EQ(read03(), HL20_IO_ERROR);
    DLL_SetUserFlag(0);
    EXPECT_EQ(DLL_GetUserFlag(), 0u);
    ASSERT_EQ(DEBUG_Open(), HL20_OPEN_OK);
    // Even with the dummy link open, a null value pointer makes the write fail.
    EXPECT_EQ(MODBUS_Write06(1, 0, nullptr), HL20_IO_ERROR) << "no value to send";
}

} // namespace
