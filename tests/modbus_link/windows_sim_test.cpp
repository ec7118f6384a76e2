// The Windows library against hlc20-sim, the panel's own simulated
// controller, running natively beside Wine: Modbus/TCP on loopback, RTU and
// ASCII on COM ports linked to the simulators' pseudo-terminals. The test
// stage starts the simulators (with --firmware 7) and names them in
// HL20_SIM_TCP_PORT, HL20_SIM_RTU_PORT and HL20_SIM_ASCII_PORT; without
// them these tests are skipped.

#include "framing_link.h"
#include "hl20dll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSlave = 1;
constexpr uint16_t kDeviceType = 16;
constexpr uint16_t kFirmware = 7; // as the stage starts the simulators
constexpr uint32_t kTimeoutMs = 5000;

const char* endpointVariable(Framing f)
{
    return f == Framing::Rtu     ? "HL20_SIM_RTU_PORT"
           : f == Framing::Ascii ? "HL20_SIM_ASCII_PORT"
                                 : "HL20_SIM_TCP_PORT";
}

std::vector<uint16_t> registers(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> values;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    return values;
}

class AgainstTheSimulator : public ::testing::TestWithParam<Framing>
{
protected:
    void SetUp() override
    {
        const char* endpoint = std::getenv(endpointVariable(GetParam()));
        if (!endpoint || !*endpoint)
            GTEST_SKIP() << endpointVariable(GetParam()) << " is not set";
        DLL_SetIOTimeout(kTimeoutMs);
        const std::string text = endpoint;
        if (GetParam() == Framing::Tcp) {
            ASSERT_EQ(m_link.openTcp(std::stoi(text)), HL20_OPEN_OK);
            return;
        }
        // The simulated device's line: 9600 bit/s, two stop bits; it hears
        // nothing on a line set otherwise. Its pseudo-terminal carries 8
        // data bits whatever is asked, and under Wine a request for 7 that
        // changes nothing else is refused, so ASCII goes at 8 bits too.
        DLL_SetIOProtocol(GetParam() == Framing::Ascii ? 1 : 0);
        const std::wstring port(text.begin(), text.end());
        ASSERT_EQ(COM_Open(port.c_str()), HL20_OPEN_OK);
        ASSERT_EQ(COM_Setup(0, 1, 0, 1), HL20_OPEN_OK);
    }

    static int32_t read03(uint32_t slave, uint32_t first, uint32_t count,
                          std::vector<uint8_t>& data)
    {
        data.assign(2 * count + 1, 0);
        const int32_t result =
            MODBUS_Read03(slave, first, count, data.data(), static_cast<uint32_t>(data.size()));
        data.resize(result > 0 ? static_cast<size_t>(result) : 0);
        return result;
    }

private:
    FramingLink m_link;
};

TEST_P(AgainstTheSimulator, IdentifiesTheController)
{
    std::vector<uint8_t> data;
    ASSERT_EQ(read03(kSlave, 0, 2, data), 4);
    EXPECT_EQ(registers(data), (std::vector<uint16_t>{kDeviceType, kFirmware}));
}

// The blocks of the poll cycle and the parameter editor's single read.
TEST_P(AgainstTheSimulator, ReadsWhatThePanelPolls)
{
    struct Block
    {
        uint32_t first, count;
    };
    for (const Block& b :
         {Block{100, 14}, Block{120, 12}, Block{150, 8}, Block{240, 3}, Block{150, 29}}) {
        SCOPED_TRACE(b.first);
        std::vector<uint8_t> data;
        EXPECT_EQ(read03(kSlave, b.first, b.count, data), static_cast<int32_t>(2 * b.count));
    }
}

TEST_P(AgainstTheSimulator, WrittenParameterIsConfirmedAndReadBack)
{
    std::vector<uint8_t> data;
    ASSERT_EQ(read03(kSlave, 150, 1, data), 2);
    const int32_t value = registers(data).at(0);
    EXPECT_EQ(MODBUS_Write06(kSlave, 150, &value), HL20_WRITE_CONFIRMED);
    ASSERT_EQ(read03(kSlave, 150, 1, data), 2);
    EXPECT_EQ(registers(data).at(0), value);
}

TEST_P(AgainstTheSimulator, UnknownRegisterDrawsAnException)
{
    std::vector<uint8_t> data;
    EXPECT_EQ(read03(kSlave, 2, 1, data), HL20_DEVICE_EXCEPTION);
    EXPECT_EQ(MODBUS_GetDeviceError(), 2u) << "illegal data address";
}

INSTANTIATE_TEST_SUITE_P(Framings, AgainstTheSimulator,
                         ::testing::Values(Framing::Rtu, Framing::Ascii, Framing::Tcp),
                         [](const auto& info) { return std::string(framingName(info.param)); });

} // namespace
