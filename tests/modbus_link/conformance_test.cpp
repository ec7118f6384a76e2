// One suite, three framings, servers we did not write: RTU to libmodbus over
// a pseudo-terminal, ASCII to pymodbus over a pseudo-terminal, Modbus/TCP
// to libmodbus on loopback. Only the exported functions are used. Built for
// Windows, the same servers run beside Wine and the serial lines are COM
// ports mapped to their pseudo-terminals.

#include "framing_link.h"
#include "hl20dll.h"
#include "libmodbus_server.h"
#include "peer_registers.h"
#include "pymodbus_server.h"
#include "serial_line.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

// The suite's names say which server answers each framing.
const char* peerName(Framing f)
{
    return f == Framing::Rtu     ? "RtuLibmodbus"
           : f == Framing::Ascii ? "AsciiPymodbus"
                                 : "TcpLibmodbus";
}

// Generous: real servers answer in milliseconds, but the machine may be busy.
constexpr uint32_t kTimeoutMs = 5000;

class Conformance : public ::testing::TestWithParam<Framing>
{
protected:
    void SetUp() override
    {
        DLL_SetIOTimeout(kTimeoutMs);
        switch (GetParam()) {
        case Framing::Rtu:
            m_line = SerialLine::create();
            m_libmodbus = LibmodbusServer::rtu(*m_line);
            ASSERT_EQ(m_link.openSerial(Framing::Rtu, m_line->portName()), HL20_OPEN_OK);
            break;
        case Framing::Ascii:
            m_pymodbus = std::make_unique<PymodbusServer>();
            ASSERT_FALSE(m_pymodbus->portName().empty()) << "pymodbus did not start";
            ASSERT_EQ(m_link.openSerial(Framing::Ascii, m_pymodbus->portName()), HL20_OPEN_OK);
            break;
        case Framing::Tcp:
            m_libmodbus = LibmodbusServer::tcp();
            ASSERT_EQ(m_link.openTcp(m_libmodbus->port()), HL20_OPEN_OK);
            break;
        }
    }
    bool serial() const { return GetParam() != Framing::Tcp; }

    static int32_t read(uint8_t function, uint32_t slave, uint32_t first, uint32_t count,
                        Bytes& buffer)
    {
        const auto size = static_cast<uint32_t>(buffer.size());
        return function == 3 ? MODBUS_Read03(slave, first, count, buffer.data(), size)
                             : MODBUS_Read04(slave, first, count, buffer.data(), size);
    }

private:
    std::unique_ptr<SerialLine> m_line;
    std::unique_ptr<LibmodbusServer> m_libmodbus;
    std::unique_ptr<PymodbusServer> m_pymodbus;
    FramingLink m_link; // last: closed before the servers stop
};

TEST_P(Conformance, ReadsDeliverTheRegistersHighByteFirst)
{
    struct Case
    {
        uint8_t function;
        uint32_t first, count;
    };
    for (const Case& c : {Case{3, 100, 4}, Case{4, 100, 4}, Case{3, 0, 2}, Case{4, 1, 1},
                          Case{3, 150, 125}, Case{4, 175, 125}}) {
        SCOPED_TRACE(testing::Message() << int(c.function) << " " << c.first << "+" << c.count);
        Bytes buffer(2 * c.count + 1, 0xEE);
        EXPECT_EQ(read(c.function, 1, c.first, c.count, buffer), static_cast<int32_t>(2 * c.count));
        buffer.pop_back();
        EXPECT_EQ(buffer, registerBytes(c.function, c.first, c.count));
        EXPECT_EQ(MODBUS_GetDeviceError(), 0u);
    }
}

TEST_P(Conformance, WriteSendsTheLow16BitsAndIsConfirmed)
{
    for (const int32_t value : {-1, 0x12345, 0, 0x7FFF}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(MODBUS_Write06(1, 200, &value), HL20_WRITE_CONFIRMED);
        Bytes buffer(3);
        ASSERT_EQ(read(3, 1, 200, 1, buffer), 2);
        EXPECT_EQ(buffer[0], (value >> 8) & 0xFF);
        EXPECT_EQ(buffer[1], value & 0xFF);
    }
}

TEST_P(Conformance, ExceptionAnswersGiveTheDeviceCode)
{
    struct Case
    {
        const char* name;
        uint8_t function; // 6 = write
        uint32_t first, count;
        uint32_t code;
    };
    const Case cases[] = {
        {"readHoldingBeyondTheTable", 3, 1000, 2, 2}, {"readInputBeyondTheTable", 4, 299, 2, 2},
        {"writeBeyondTheTable", 6, 1000, 7, 2},       {"readNothing", 3, 0, 0, 3},
        {"readMoreThanAFrameHolds", 4, 0, 126, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(300, 0xEE);
        const auto value = static_cast<int32_t>(c.count);
        const int32_t result = c.function == 6 ? MODBUS_Write06(1, c.first, &value)
                                               : read(c.function, 1, c.first, c.count, buffer);
        EXPECT_EQ(result, HL20_DEVICE_EXCEPTION);
        EXPECT_EQ(MODBUS_GetDeviceError(), c.code);
        EXPECT_EQ(buffer, Bytes(300, 0xEE));
        // The next good answer clears it.
        Bytes ok(8);
        EXPECT_EQ(read(3, 1, 0, 1, ok), 2);
        EXPECT_EQ(MODBUS_GetDeviceError(), 0u);
    }
}

// The serial framings want one byte of room more than the data; TCP does not.
TEST_P(Conformance, BufferSizeRules)
{
    Bytes exact(20, 0xEE);
    EXPECT_EQ(read(3, 1, 100, 10, exact), serial() ? HL20_BUFFER_TOO_SMALL : 20);
    if (serial())
        EXPECT_EQ(exact, Bytes(20, 0xEE)) << "nothing is stored when the buffer is too small";
    else
        EXPECT_EQ(exact, registerBytes(3, 100, 10));
    Bytes roomier(21, 0xEE);
    EXPECT_EQ(read(3, 1, 100, 10, roomier), 20);
    Bytes small(19, 0xEE);
    EXPECT_EQ(read(4, 1, 100, 10, small), HL20_BUFFER_TOO_SMALL);
    EXPECT_EQ(small, Bytes(19, 0xEE));
}

TEST_P(Conformance, SlaveAbove255IsNeverAnsweredSuccessfully)
{
    // Only the low byte (1) goes out, but the answer's 1 is not 257.
    Bytes buffer(8);
    EXPECT_EQ(read(3, 257, 100, 1, buffer), HL20_MALFORMED);
    const int32_t value = 1;
    EXPECT_EQ(MODBUS_Write06(257, 200, &value), HL20_MALFORMED);
}

// The poll thread, the editor, the alarm list and an operator command all
// talk at once; every one gets its own, complete answer.
TEST_P(Conformance, SixThreadsShareTheLink)
{
    constexpr int kRounds = 15;
    std::vector<std::future<int>> threads;
    for (int t = 0; t < 6; ++t)
        threads.push_back(std::async(std::launch::async, [t] {
            int good = 0;
            for (int i = 0; i < kRounds; ++i) {
                if (t == 5) {
                    const int32_t value = 1000 + i;
                    good += MODBUS_Write06(1, 250, &value) == HL20_WRITE_CONFIRMED;
                    continue;
                }
                const uint8_t function = t % 2 ? 4 : 3;
                const uint32_t first = 10 * t + i;
                const uint32_t count = 1 + t;
                Bytes buffer(2 * count + 1);
                const int32_t result = read(function, 1, first, count, buffer);
                buffer.pop_back();
                good += result == static_cast<int32_t>(2 * count) &&
                        buffer == registerBytes(function, first, count);
            }
            return good;
        }));
    for (auto& t : threads)
        EXPECT_EQ(t.get(), kRounds);
}

INSTANTIATE_TEST_SUITE_P(Peers, Conformance,
                         ::testing::Values(Framing::Rtu, Framing::Ascii, Framing::Tcp),
                         [](const auto& info) { return std::string(peerName(info.param)); });

} // namespace
