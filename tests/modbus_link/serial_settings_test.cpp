// COM_Setup's indexes and the port names, as the serial port applies them.

#include "serial_link.h"
#include "serial_port.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <termios.h>
#endif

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

#if !defined(_WIN32)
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
#else
TEST(LineSettings, DcbIsBinaryWithTheFramingAsked)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Start from a port with everything we must clear.
    dcb.fParity = TRUE;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutxDsrFlow = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fDsrSensitivity = TRUE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fErrorChar = TRUE;
    dcb.fNull = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fAbortOnError = TRUE;
    dcb.ByteSize = 5;
    dcb.Parity = ODDPARITY;
    dcb.XonChar = dcb.XoffChar = 0;
    applyLineSettings({19200, 8, true, 2}, dcb);

    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, EVENPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_TRUE(dcb.fBinary);
    EXPECT_FALSE(dcb.fParity) << "the parity of received bytes is not checked";
    EXPECT_FALSE(dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fOutX || dcb.fInX);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE));
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_DISABLE));
    EXPECT_FALSE(dcb.fDsrSensitivity || dcb.fErrorChar || dcb.fNull || dcb.fAbortOnError);
    EXPECT_TRUE(dcb.fTXContinueOnXoff);
    EXPECT_NE(dcb.XonChar, dcb.XoffChar) << "drivers refuse equal XON and XOFF characters";

    applyLineSettings({9600, 7, false, 1}, dcb);
    EXPECT_EQ(dcb.BaudRate, 9600u);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
}

TEST(SerialDevicePath, NamesBecomeDevicePathsThatReachAboveCom9)
{
    EXPECT_EQ(serialDevicePath(L"COM3"), L"\\\\.\\COM3");
    EXPECT_EQ(serialDevicePath(L"COM10"), L"\\\\.\\COM10");
    EXPECT_EQ(serialDevicePath(L"\\\\.\\COM12"), L"\\\\.\\COM12");
}
#endif

// The wire's arithmetic the link times its waits by: a character is a start
// bit, the data bits, the parity bit and the stop bits.
TEST(LineTiming, CharactersAndTheSilentInterval)
{
    using std::chrono::nanoseconds;
    struct Case
    {
        const char* name;
        uint32_t baud;
        uint32_t bits;
        size_t characters;
        int64_t takes;  // ns, truncated
        int64_t silent; // ns
    };
    const Case cases[] = {
        // A 33-byte RTU answer at 9600 8N2 takes 37.8 ms.
        {"9600 8N2", 9600, 11, 33, 37812500, 4010416},
        {"19200 7N1", 19200, 9, 17, 7968750, 1640625},
        // Above 19200 bit/s the standard fixes the interval at 1.75 ms.
        {"38400 8N1", 38400, 10, 8, 2083333, 1750000},
    };
    for (const Case& c : cases) {
        const LineTiming line(c.baud, c.bits);
        EXPECT_EQ(line.characters(c.characters), nanoseconds(c.takes)) << c.name;
        EXPECT_EQ(line.silentInterval(), nanoseconds(c.silent)) << c.name;
    }
}

TEST(LineTiming, LongestAnswersOfEachFraming)
{
    struct Case
    {
        const char* name;
        uint8_t function;
        uint32_t count;
        size_t rtu;
        size_t ascii;
    };
    const Case cases[] = {
        {"read of 2", kReadHoldingRegisters, 2, 9, 19},
        {"read of 125", kReadInputRegisters, 125, 255, 511},
        // The byte count is one byte: a device cannot announce more.
        {"read of 200", kReadHoldingRegisters, 200, 260, 521},
        {"read of none: an exception is longer", kReadHoldingRegisters, 0, 5, 11},
        {"write", kWriteSingleRegister, 1, 8, 17},
    };
    RtuFramer rtu;
    AsciiFramer ascii;
    for (const Case& c : cases) {
        Request r;
        r.slave = 1;
        r.function = c.function;
        r.value = c.count;
        EXPECT_EQ(rtu.longestAnswerCharacters(r), c.rtu) << c.name;
        EXPECT_EQ(ascii.longestAnswerCharacters(r), c.ascii) << c.name;
    }
}

// After a failed exchange the next request waits until its answer has surely
// passed: one that has not begun by the end of the request, the gap and the
// longest turnaround (with the receive path's latency) will not come; one
// that has begun ends within its frame time.
TEST(LateAnswer, PassesWhenItCannotStillBeOnTheLine)
{
    using namespace std::chrono_literals;
    const LineTiming line(9600, 11);
    const auto gap = line.silentInterval();
    LateAnswer late;
    late.requestWritten = Deadline{} + 1000s;
    late.requestCharacters = 8;
    late.longestAnswerCharacters = 165;
    EXPECT_EQ(lateAnswerPassed(late, line, gap),
              late.requestWritten + line.characters(8) + gap + 120ms);

    late.firstRead = late.requestWritten + 300ms;
    EXPECT_EQ(lateAnswerPassed(late, line, gap), *late.firstRead + line.characters(165) + gap)
        << "begun late, it still ends within its frame time";
    late.firstRead = late.requestWritten + 20ms;
    EXPECT_EQ(lateAnswerPassed(late, line, gap), *late.firstRead + 189062500ns + gap);
    EXPECT_EQ(lateAnswerPassed(late, line, 0ns), *late.firstRead + 189062500ns) << "ASCII";
}
