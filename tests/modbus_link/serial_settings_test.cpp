// COM_Setup's indexes and the port names, as the serial port applies them.

#include "serial_port.h"

#include <gtest/gtest.h>

#include <termios.h>

using namespace hl20;

TEST(LineSettings, IndexesMapAsTheSettingsWindowOffersThem)
{
    struct Case
    {
        uint32_t speed, dataBits, parity, stopBits;
        LineSettings expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {9600, 7, false, 1}},
        {1, 1, 1, 1, {19200, 8, true, 2}},
        // Any other index takes the second meaning, except parity (none).
        {2, 2, 2, 2, {9600, 8, false, 2}},
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, {9600, 8, false, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lineSettingsFromIndexes(c.speed, c.dataBits, c.parity, c.stopBits), c.expected)
            << c.speed << ' ' << c.dataBits << ' ' << c.parity << ' ' << c.stopBits;
}

TEST(LineSettings, TermiosIsRawWithTheFramingAsked)
{
    termios t{};
    // Start from a cooked terminal with everything we must clear.
    t.c_iflag = ICRNL | IXON | IXOFF | INPCK | ISTRIP | PARMRK | IGNPAR;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cflag = CS7 | PARODD | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    applyLineSettings({19200, 8, true, 2}, t);

    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | IXOFF | INPCK | ISTRIP | PARMRK | IGNPAR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD), static_cast<tcflag_t>(PARENB));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_NE(t.c_cflag & CREAD, 0u);
    EXPECT_NE(t.c_cflag & HUPCL, 0u) << "modem-line handling is left as it was";
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));

    applyLineSettings({9600, 7, false, 1}, t);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

TEST(SerialDevicePath, NamesLiveUnderDevAndPathsStayAsTheyAre)
{
    EXPECT_EQ(serialDevicePath(L"ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(L"pts/3"), "/dev/pts/3");
    EXPECT_EQ(serialDevicePath(L"/dev/ttyS1"), "/dev/ttyS1");
    EXPECT_EQ(serialDevicePath(L"/tmp/\u043F\u043E\u0440\u0442"),
              "/tmp/\xD0\xBF\xD0\xBE\xD1\x80\xD1\x82");
}
