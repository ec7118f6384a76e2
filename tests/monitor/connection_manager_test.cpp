// Connect and disconnect: the link calls, identification, the messages and
// the display state the window is given; the button as the window presses
// it, with the exchanges on the connect worker, and Disconnect while it
// connects.

#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "monitor/monitor_text.h"
#include "monitor_fixture.h"
#include "station/register_map.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// Fixture for the connect tests. The core's link is a FakeLink that records each call as text;
// these helpers pick the control calls out of that record and check every part of the disconnected
// state.
class Connection : public MonitorFixture
{
protected:
    // The last call that is not a request: the poll thread may still have a
    // read queued when the link is closed, and the library fails it.
    std::string lastControlCall()
    {
        const std::vector<std::string> calls = link.calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind("read", 0) != 0 && it->rfind("write", 0) != 0)
                return *it;
        return {};
    }

    // The calls up to and including the identification's first request.
    std::vector<std::string> callsUntilIdentify()
    {
        std::vector<std::string> out;
        for (const std::string& c : link.calls()) {
            out.push_back(c);
            // Identification requests are recorded as read03 calls; the loop keeps the first one
            // and stops.
            if (c.rfind("read03", 0) == 0)
                break;
        }
        return out;
    }

    // Everything a disconnect must reset: the display fields, the shared values, the poll thread
    // and the link. Every path that ends disconnected is checked against this.
    void expectDisconnectedLook()
    {
        const DisplayState d = display();
        EXPECT_EQ(d.connectButtonText, text(text_id::kConnect));
        EXPECT_EQ(d.linkStateText, text(text_id::kDisconnected));
        EXPECT_EQ(d.speedValue, "0");
        // The unit text is trimmed and exactly one space is put in front of it.
        EXPECT_EQ(d.speedUnit, " " + text(text_id::kUnitBaud).trimmed())
            << "one space before the unit";
        EXPECT_EQ(d.readRate, "0");
        EXPECT_EQ(d.activityPicture, 0);
        EXPECT_TRUE(d.settingsEnabled);
        EXPECT_FALSE(d.alarmLogEnabled);
        EXPECT_FALSE(d.alarmResetEnabled);
        EXPECT_FALSE(d.pumpAutoEnabled);
        EXPECT_FALSE(d.pumpOffEnabled);
        EXPECT_TRUE(d.dryRunDelayVisible);
        EXPECT_FALSE(d.tankAnimation);
        EXPECT_FALSE(d.heatGraphRunning);
        EXPECT_EQ(d.windowWidthDu, kNarrowWindowDu);
        EXPECT_EQ(d.windowTitle, formatTableText(text(text_id::kTitleFormat), 1, 1));
        EXPECT_TRUE(d.alarmRows.empty());
        EXPECT_EQ(values.pollRunning.load(), 0);
        EXPECT_EQ(values.firmwareVersion.load(), 0);
        EXPECT_EQ(values.linkWatchdog.load(), 0);
        EXPECT_EQ(values.linkState.load(), LinkState::Idle);
        EXPECT_EQ(values.connectedSeconds.load(), 0);
        EXPECT_FALSE(core().poll().hasThread());
        EXPECT_FALSE(link.isOpen());
    }
};

TEST_F(Connection, SerialConnectAndDisconnect)
{
    // These settings show up in the recorded calls: the time-out and protocol before the open, the
    // baud setting in comSetup, and device address 9 in the identification request.
    settings.nTimeout = 700;
    settings.nProtocol = 1;
    settings.nBaudRate = 1;
    settings.nDeviceAddress = 9;
    // A live value stored before connecting, so the disconnect can be seen to clear the snapshot.
    live.store(3, 77);

    const ConnectResult result = core().OnConnect();
    ASSERT_TRUE(result.connected);
    EXPECT_EQ(result.messageId, 0);
    EXPECT_EQ(prompter.count(), 0u);
    // The I/O settings are applied before the port opens, comSetup follows comOpen, and the
    // identification reads two registers from address 0 of device 9.
    EXPECT_EQ(callsUntilIdentify(),
              (std::vector<std::string>{"setIoTimeout 700", "setIoProtocol 1", "comOpen COM3",
                                        "comSetup 1 1 0 1", "read03 9 0 2"}));
    EXPECT_EQ(values.pollRunning.load(), 1);
    // The firmware version the identification stored also appears in the window title checked
    // below.
    EXPECT_EQ(values.firmwareVersion.load(), 3);
    EXPECT_TRUE(core().poll().hasThread());

    const DisplayState d = display();
    EXPECT_EQ(d.connectButtonText, text(text_id::kDisconnect));
    EXPECT_EQ(d.linkStateText, text(text_id::kConnected));
    EXPECT_EQ(d.speedValue, "19200");
    EXPECT_EQ(d.speedUnit, " " + text(text_id::kUnitBaud).trimmed());
    EXPECT_EQ(d.activityPicture, 0) << "the neutral picture until the first poll result";
    EXPECT_FALSE(d.settingsEnabled);
    EXPECT_TRUE(d.alarmLogEnabled);
    EXPECT_TRUE(d.alarmResetEnabled);
    EXPECT_TRUE(d.tankAnimation);
    EXPECT_TRUE(d.heatGraphRunning);
    EXPECT_EQ(d.windowTitle, formatTableText(text(text_id::kTitleDeviceFormat), 1, 1, 3));

    // OnConnect toggles: pressed while connected, it disconnects and returns not connected.
    const ConnectResult second = core().OnConnect();
    EXPECT_FALSE(second.connected);
    EXPECT_EQ(lastControlCall(), "comClose");
    expectDisconnectedLook();
    EXPECT_EQ(live.snapshot(), LiveValues::Sample{});
}

TEST_F(Connection, TcpConnectFormatsTheAddress)
{
    settings_record::setPortName(settings, QStringLiteral("Modbus TCP"));
    // The address is printed from its high byte down: 0xC0A80164 gives 192.168.1.100.
    settings.dwIpAddress = 0xC0A80164;
    settings.nTcpPort = 1502;
    ASSERT_TRUE(core().OnConnect().connected);
    EXPECT_EQ(callsUntilIdentify()[2], "tcpOpen 192.168.1.100 1502");
    // Over TCP the speed field shows the port name and no unit.
    EXPECT_EQ(display().speedValue, "Modbus TCP");
    EXPECT_EQ(display().speedUnit, "");

    core().OnConnect();
    EXPECT_EQ(lastControlCall(), "tcpClose");
}

TEST_F(Connection, AFailedConnectSaysWhatToDo)
{
    // Each row sets up one failure and gives the advice paragraph that must follow the library's
    // message after a blank line.
    struct Row
    {
        const char* what;
        QString port;
        std::function<void(FakeLink&)> setUp;
        const char* advice; // the paragraph after the maker's message
    };
    const Row rows[] = {
        {"a port that is not there", QStringLiteral("/nonexistent/ttyUSB9"),
         [](FakeLink& l) { l.setComOpenResult(HL20_OPEN_PORT_FAILED); },
         "/nonexistent/ttyUSB9: no such device. Choose the port in Settings."},
        {"a refused TCP connection", QStringLiteral("Modbus TCP"),
         [](FakeLink& l) {
             l.setTcpOpenResult(HL20_OPEN_CONNECT_FAILED);
             l.setTcpFailureReason(ECONNREFUSED);
         },
         "127.0.0.1:1502: connection refused (nothing listens on that port). Check the IP "
         "address and port in Settings, that the device is on and the network."},
        {"a TCP peer out of reach", QStringLiteral("Modbus TCP"),
         [](FakeLink& l) {
             l.setTcpOpenResult(HL20_OPEN_CONNECT_FAILED);
             l.setTcpFailureReason(EHOSTUNREACH);
         },
         "127.0.0.1:1502: no route to that address."},
        {"a time-out", QStringLiteral("COM3"), [](FakeLink& l) { l.setReadResult(HL20_TIMEOUT); },
         "Request: reading registers 0 and the next from device address 7 over COM3. Check the "
         "device address, speed and protocol in Settings, and the cable."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settings_record::setPortName(settings, row.port);
        settings.dwIpAddress = 0x7F000001;
        settings.nTcpPort = 1502;
        settings.nDeviceAddress = 7;
        // Each row restores all three results first, because the previous row's setUp stays on the
        // shared fake link.
        link.setComOpenResult(HL20_OPEN_OK);
        link.setTcpOpenResult(HL20_OPEN_OK);
        link.setReadResult(FakeLink::kAnswer);
        row.setUp(link);
        core().OnConnect();
        // Only the text of the last prompt is checked, not the connect result.
        const QString told = prompter.asked().back().text;
        EXPECT_TRUE(told.contains(QStringLiteral("\r\n\r\n") + row.advice)) << told.toStdString();
    }
}

TEST_F(Connection, TcpInOtherLetterCaseIsASerialPort)
{
    // Only the exact name Modbus TCP selects TCP; any other letter case is passed to comOpen as a
    // serial port name.
    settings_record::setPortName(settings, QStringLiteral("modbus tcp"));
    link.setComOpenResult(HL20_OPEN_PORT_FAILED);
    EXPECT_EQ(core().OnConnect().messageId, int(text_id::kComOpenFailed));
    EXPECT_EQ(link.calls()[2], "comOpen modbus tcp");
}

// One way the connect can fail: the transport, the change made to the fake link or the settings,
// the message id the result must carry, and how many identification requests are made.
struct FailureCase
{
    const char* name;
    bool tcp;
    std::function<void(FakeLink&, _tagSTRUCT_SETTINGS&)> setUp;
    int messageId;
    size_t identifyReads; // requests of the identification
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the raw bytes
// of a struct holding a std::function.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectFailure : public Connection, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ConnectFailure, ShowsTheMessageAndReturnsToDisconnected)
{
    const FailureCase& c = GetParam();
    if (c.tcp)
        settings_record::setPortName(settings, QStringLiteral("Modbus TCP"));
    c.setUp(link, settings);

    // On the calling thread, and as the window does it: the exchanges on the
    // connect worker, the message and the rest on the owner's thread.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on the connect worker" : "on the calling thread");
        // Clears the recorded calls so readCount counts only this pass.
        link.clearRecord();
        const size_t before = prompter.count();
        ConnectResult result;
        if (onWorker) {
            std::optional<ConnectResult> ended;
            core().connection().OnConnectAsync([&](const ConnectResult& r) { ended = r; });
            // The async end is queued to the owner; runNext runs it, so ended is set only after
            // this call.
            ASSERT_TRUE(owner.runNext());
            ASSERT_TRUE(ended);
            result = *ended;
        } else {
            result = core().OnConnect();
        }
        EXPECT_FALSE(result.connected);
        EXPECT_FALSE(result.closeProgram);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.messageId, c.messageId);
        EXPECT_EQ(link.readCount(), c.identifyReads);

        ASSERT_EQ(prompter.count(), before + 1);
        const PromptRequest asked = prompter.asked()[before];
        EXPECT_EQ(asked.caption, text(text_id::kErrorCaption));
        EXPECT_EQ(asked.icon, PromptIcon::Error);
        EXPECT_TRUE(asked.topMost);
        // The maker's message first; what to do may follow it.
        if (c.messageId != 65 && c.messageId != 78 && c.messageId != 79) {
            EXPECT_TRUE(asked.text.startsWith(text(unsigned(c.messageId))))
                << asked.text.toStdString();
        }
        // Whichever step failed, the last call closes the transport that was tried.
        EXPECT_EQ(link.calls().back(), c.tcp ? "tcpClose" : "comClose");
        expectDisconnectedLook();
    }
}

// Expected request counts: none when the port or socket fails or nAttempts is 0, one when the
// answer names an unsupported device, three (one pass) when the transport fails, and fifteen (five
// passes of three) for an empty answer or a buffer too small.
INSTANTIATE_TEST_SUITE_P(
    , ConnectFailure,
    testing::Values(
        FailureCase{
            "PortWontOpen", false,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setComOpenResult(HL20_OPEN_PORT_FAILED); },
            int(text_id::kComOpenFailed), 0},
        FailureCase{
            "PortNameTooLong", false,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setComOpenResult(HL20_OPEN_NAME_TOO_LONG); },
            int(text_id::kComOpenFailed), 0},
        FailureCase{
            "PortWontConfigure", false,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setComSetupResult(HL20_SETUP_REFUSED); },
            int(text_id::kComSetupFailed), 0},
        FailureCase{
            "PortGoneBeforeSetup", false,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setComSetupResult(HL20_SETUP_NO_PORT); },
            int(text_id::kComSetupFailed), 0},
        FailureCase{
            "TcpRefused", true,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setTcpOpenResult(HL20_OPEN_CONNECT_FAILED); },
            int(text_id::kTcpConnectFailed), 0},
        FailureCase{
            "TcpNoSocket", true,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setTcpOpenResult(HL20_OPEN_NO_SOCKET); },
            int(text_id::kTcpConnectFailed), 0},
        FailureCase{
            "TcpNoReceiveWorker", true,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setTcpOpenResult(HL20_OPEN_WORKER_FAILED); },
            int(text_id::kTcpConnectFailed), 0},
        // A code the library does not document still fails the step.
        FailureCase{"PortOpenUnknownCode", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setComOpenResult(-9); },
                    int(text_id::kComOpenFailed), 0},
        FailureCase{"NewerFirmware", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) {
                        // The registers from kDeviceType hold the device type and then the
                        // firmware; here firmware 11 is refused.
                        l.setRegisters(reg::kDeviceType, {16, 11});
                    },
                    int(text_id::kUnsupportedDevice), 1},
        FailureCase{"NoFirmware", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) {
                        // The same device type with firmware 0 is refused as well.
                        l.setRegisters(reg::kDeviceType, {16, 0});
                    },
                    int(text_id::kUnsupportedDevice), 1},
        FailureCase{"OtherDevice", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) {
                        // A different device type is refused whatever its firmware.
                        l.setRegisters(reg::kDeviceType, {17, 1});
                    },
                    int(text_id::kUnsupportedDevice), 1},
        FailureCase{"Silent", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(HL20_TIMEOUT); },
                    int(text_id::kTimeoutError), 3},
        FailureCase{"NoAttempts", false, [](FakeLink&, _tagSTRUCT_SETTINGS& s) { s.nAttempts = 0; },
                    int(text_id::kNoAnswer), 0},
        FailureCase{"Garbled", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(HL20_CHECKSUM); },
                    int(text_id::kChecksumError), 3},
        FailureCase{"VanishedPort", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(HL20_NOT_OPEN); },
                    int(text_id::kPortNotOpen), 3},
        FailureCase{"IoError", true,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(HL20_IO_ERROR); },
                    int(text_id::kIoError), 3},
        FailureCase{"UnknownCode", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(-120); },
                    int(text_id::kUnknownError), 3},
        FailureCase{"Exception", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) {
                        // The device answers with an exception, and the code 2 set here goes into
                        // the message.
                        l.setReadResult(HL20_DEVICE_EXCEPTION);
                        l.setExceptionCode(2);
                    },
                    int(text_id::kDeviceException), 3},
        // Failures short of the transport's run all five passes.
        FailureCase{"EmptyAnswer", false,
                    [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(0); },
                    int(text_id::kNoAnswer), 15},
        FailureCase{
            "BufferTooSmall", false,
            [](FakeLink& l, _tagSTRUCT_SETTINGS&) { l.setReadResult(HL20_BUFFER_TOO_SMALL); },
            int(text_id::kNoAnswer), 15}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(Connection, MessagesWithFormattedValues)
{
    // Each failure's message is the catalogue text filled with its values: the IP address as four
    // byte values, the exception code with its Modbus name, and an unknown result code as its
    // number.
    settings_record::setPortName(settings, QStringLiteral("Modbus TCP"));
    settings.dwIpAddress = 0x0A00FE01;
    link.setTcpOpenResult(HL20_OPEN_CONNECT_FAILED);
    core().OnConnect();
    EXPECT_TRUE(prompter.asked().back().text.startsWith(
        formatTableText(text(text_id::kTcpConnectFailed), 10, 0, 254, 1) + "\r\n"));
    // The message also gives the address on its own line after "IP:".
    EXPECT_TRUE(prompter.asked().back().text.contains("IP:10.0.254.1\r\n"));

    settings_record::setPortName(settings, QStringLiteral("COM3"));
    link.setReadResult(HL20_DEVICE_EXCEPTION);
    link.setExceptionCode(2);
    core().OnConnect();
    EXPECT_EQ(prompter.asked().back().text,
              formatTableText(text(text_id::kDeviceException), 2u, "ILLEGAL DATA ADDRESS"));

    link.setReadResult(-120);
    core().OnConnect();
    EXPECT_EQ(prompter.asked().back().text, formatTableText(text(text_id::kUnknownError), -120));
    EXPECT_TRUE(prompter.asked().back().text.contains("-120"));
}

TEST_F(Connection, AShortIdentificationAnswerIsAFailedRead)
{
    // One register instead of two: the firmware version was never read.
    link.setShortAnswer(1);
    // Only one register answers, so the read counts as a malformed frame and nothing from the
    // identification is kept.
    const ConnectResult result = core().OnConnect();
    EXPECT_FALSE(result.connected);
    EXPECT_EQ(result.messageId, int(text_id::kMalformedFrame));
    EXPECT_EQ(values.firmwareVersion.load(), 0);
    EXPECT_EQ(values.pollRunning.load(), 0);
}

TEST_F(Connection, IdentificationRetriesWithPauses)
{
    // Four tries per pass. The link is opened directly because IdentifyDevice is called without
    // OnConnect.
    settings.nAttempts = 4;
    link.comOpen(QStringLiteral("COM3"));
    // A pass that ends in a failure short of the transport's gives way to the
    // next pass; the sixth request answers.
    link.queueReadResults(
        {HL20_TIMEOUT, HL20_TIMEOUT, HL20_MALFORMED, HL20_BUFFER_TOO_SMALL, HL20_TIMEOUT});
    // Pass one ends at the malformed answer after two time-outs, and pass two ends at the buffer
    // too small. Pass three answers after one time-out: five failed requests, and the fake clock
    // records 5 × 10 ms of sleep.
    const uint64_t slept = clock.sleptMs();
    EXPECT_EQ(core().connection().IdentifyDevice(), 0);
    EXPECT_EQ(clock.sleptMs() - slept, 5u * 10u);
    EXPECT_EQ(link.readCount(), 6u);
    EXPECT_EQ(values.firmwareVersion.load(), 3);

    // An unsupported answer still tells the firmware it reported.
    link.setRegisters(reg::kDeviceType, {16, 11});
    // An unsupported answer returns kUnsupportedDevice, yet the firmware it carried, 11, is still
    // stored.
    EXPECT_EQ(core().connection().IdentifyDevice(), ConnectionManager::kUnsupportedDevice);
    EXPECT_EQ(values.firmwareVersion.load(), 11);
    link.setReadResult(0);
    link.clearRecord();
    // An empty answer runs all five passes of four tries, 20 reads, and the stored firmware goes
    // back to 0.
    EXPECT_EQ(core().connection().IdentifyDevice(), ConnectionManager::kNoAnswer);
    EXPECT_EQ(values.firmwareVersion.load(), 0);
    EXPECT_EQ(link.readCount(), 5u * 4u);

    // A time-out is a failure of the link: it ends with the first pass.
    link.setReadResult(HL20_TIMEOUT);
    link.clearRecord();
    // Time-outs in every try end after one pass, 4 reads, and the time-out code is returned.
    EXPECT_EQ(core().connection().IdentifyDevice(), HL20_TIMEOUT);
    EXPECT_EQ(link.readCount(), 4u);
}

TEST_F(Connection, PollThreadThatCannotStartClosesTheProgram)
{
    int launches = 0;
    PollOptions options;
    // Every launch throws. The start is tried twice, then the connect ends asking to close the
    // program, with a warning prompt rather than an error.
    options.launcher = [&](std::function<void()>) -> std::thread {
        ++launches;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    build(options);
    const ConnectResult result = core().OnConnect();
    EXPECT_EQ(launches, 2);
    EXPECT_FALSE(result.connected);
    EXPECT_TRUE(result.closeProgram);
    EXPECT_EQ(result.messageId, int(text_id::kPollCannotStart));
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, text(text_id::kPollCannotStart));
    EXPECT_EQ(prompter.asked()[0].caption, text(text_id::kErrorCaption));
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
    EXPECT_EQ(values.pollRunning.load(), 0);
}

TEST_F(Connection, PollThreadStartsAtTheSecondTry)
{
    int launches = 0;
    PollOptions options;
    // Only the first launch throws; the second try starts the poll thread and no prompt appears.
    options.launcher = [&](std::function<void()> body) -> std::thread {
        if (++launches == 1)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    };
    build(options);
    EXPECT_TRUE(core().OnConnect().connected);
    EXPECT_EQ(launches, 2);
    EXPECT_EQ(prompter.count(), 0u);
}

TEST_F(Connection, APollThreadScheduledLateIsNotAFailedStart)
{
    // A busy machine may run a new thread only after both 100 ms waits.
    PollOptions options;
    // The thread starts at once but runs the body only 300 ms later; the connect must still count
    // as a success.
    options.launcher = [](std::function<void()> body) -> std::thread {
        return std::thread([body = std::move(body)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            body();
        });
    };
    build(options);
    const ConnectResult result = core().OnConnect();
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.closeProgram);
    EXPECT_EQ(prompter.count(), 0u);
}

TEST_F(Connection, DisconnectWithARequestInFlightLeavesNoThread)
{
    ASSERT_TRUE(core().OnConnect().connected);
    // The poll thread's next read blocks inside the fake until released; waitForHeldReads waits
    // until one such read is blocked.
    link.holdReads(true);
    ASSERT_TRUE(link.waitForHeldReads(1));

    core().OnConnect(); // disconnect: the close fails the held request
    expectDisconnectedLook();
    const size_t reads = link.readCount();
    // After the disconnect, releasing the held read must not lead to any further read.
    link.holdReads(false);
    EXPECT_EQ(link.readCount(), reads);

    // And a new connect polls again.
    ASSERT_TRUE(core().OnConnect().connected);
    // More than three reads past the old count shows a new poll thread running.
    EXPECT_TRUE(eventually([&] { return link.readCount() > reads + 3; }));
    core().OnConnect();
    expectDisconnectedLook();
}

// The button as the window presses it: the exchanges run on the connect
// worker while the window says it is connecting, and the end comes through
// the owner's event loop.
TEST_F(Connection, TheButtonConnectsOnAWorkerAndEndsOnTheOwnersThread)
{
    // Holding reads keeps the identification waiting on the worker while the connecting state is
    // checked.
    link.holdReads(true);
    std::optional<ConnectResult> ended;
    const auto press = [&] {
        core().connection().OnConnectAsync([&](const ConnectResult& r) { ended = r; });
    };
    press();
    ASSERT_TRUE(link.waitForHeldReads(1));
    EXPECT_TRUE(core().connection().connecting());
    const DisplayState d = display();
    EXPECT_EQ(d.linkStateText, text(text_id::kConnecting));
    EXPECT_EQ(d.connectButtonText, text(text_id::kDisconnect));
    // The button stays enabled, so the attempt can still be stopped.
    EXPECT_TRUE(d.connectEnabled);
    EXPECT_FALSE(d.settingsEnabled) << "the link must not change under the attempt";
    EXPECT_FALSE(ended);

    link.holdReads(false);
    ASSERT_TRUE(owner.runNext());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->connected);
    EXPECT_FALSE(core().connection().connecting());
    EXPECT_EQ(display().linkStateText, text(text_id::kConnected));
    EXPECT_EQ(values.pollRunning.load(), 1);
    EXPECT_EQ(prompter.count(), 0u);

    // Pressed again: the disconnect needs no worker and ends at once.
    ended.reset();
    // The disconnect ends inside the call: ended is set without runNext.
    press();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->connected);
    expectDisconnectedLook();
}

// Disconnect while the identification waits: the request on the line fails
// at once (the link is closed under it), no further request is made, and the
// attempt ends without a message, its button grey until then.
TEST_F(Connection, DisconnectWhileConnectingStopsAtTheNextExchange)
{
    settings.nAttempts = 3;
    link.holdReads(true);
    std::optional<ConnectResult> ended;
    const auto press = [&] {
        core().connection().OnConnectAsync([&](const ConnectResult& r) { ended = r; });
    };
    press();
    ASSERT_TRUE(link.waitForHeldReads(1));

    press(); // "Disconnect"
    EXPECT_FALSE(display().connectEnabled) << "grey until the attempt has ended";
    press(); // a second press while it winds down changes nothing
    ASSERT_TRUE(owner.runNext());
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->stopped);
    EXPECT_FALSE(ended->connected);
    EXPECT_EQ(ended->messageId, 0);
    // Three tries were allowed, yet only one request was made, so there was no retry after the
    // stop.
    EXPECT_EQ(link.readCount(), 1u);
    EXPECT_EQ(prompter.count(), 0u);
    expectDisconnectedLook();
    EXPECT_TRUE(display().connectEnabled);
    // Nothing else is left queued for the owner.
    EXPECT_EQ(owner.pending(), 0u);
    // Reads are released so the next connect's identification gets an answer.
    link.holdReads(false);

    // The next press connects as usual.
    ended.reset();
    press();
    ASSERT_TRUE(owner.runNext());
    ASSERT_TRUE(ended && ended->connected);
}

// An open that finishes after the Disconnect (a TCP connect takes its time)
// leaves no link behind.
TEST_F(Connection, AStopDuringTheOpenClosesWhatItOpened)
{
    settings_record::setPortName(settings, QStringLiteral("Modbus TCP"));
    std::atomic<bool> opening{false};
    std::atomic<bool> go{false};
    // The hook holds the TCP open until go is set and marks when it has begun; returning nullopt
    // lets the open go on as usual.
    link.setTcpOpenHook([&]() -> std::optional<int> {
        opening.store(true);
        while (!go.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::nullopt; // then opens as usual
    });
    std::optional<ConnectResult> ended;
    core().connection().OnConnectAsync([&](const ConnectResult& r) { ended = r; });
    ASSERT_TRUE(eventually([&] { return opening.load(); }));
    // An empty callback: this press is the Disconnect, made while the open is still held.
    core().connection().OnConnectAsync({}); // "Disconnect"
    go.store(true);
    ASSERT_TRUE(owner.runNext());
    ASSERT_TRUE(ended && ended->stopped);
    EXPECT_EQ(link.readCount(), 0u) << "no identification after the stop";
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(prompter.count(), 0u);
}

// Closing the window while it connects: the attempt ends with the close,
// and nothing of it is handled afterwards.
TEST_F(Connection, CloseWhileConnectingEndsTheAttempt)
{
    link.holdReads(true);
    bool ended = false;
    core().connection().OnConnectAsync([&](const ConnectResult&) { ended = true; });
    ASSERT_TRUE(link.waitForHeldReads(1));
    // shutdown during the held identification closes the link; whatever the owner still has queued
    // is then run, and the callback must not fire.
    core().shutdown();
    EXPECT_FALSE(link.isOpen());
    while (owner.pending() > 0)
        owner.runNext();
    EXPECT_FALSE(ended);
    EXPECT_EQ(values.pollRunning.load(), 0);
    EXPECT_FALSE(core().poll().hasThread());
    EXPECT_EQ(prompter.count(), 0u);
}

// No thread for the exchanges: as when the poll thread cannot start, the
// operator is told (id 80) and the program closes.
TEST_F(Connection, AConnectWorkerThatCannotStartClosesTheProgram)
{
    // The connect worker's launcher throws. build takes the default poll options and these worker
    // options.
    BackgroundJob::Options refused;
    refused.thread.launcher = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    build({}, std::move(refused));
    std::optional<ConnectResult> ended;
    core().connection().OnConnectAsync([&](const ConnectResult& r) { ended = r; });
    // The end comes without runNext, because the refused start is handled inside the call.
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->closeProgram);
    EXPECT_EQ(ended->messageId, int(text_id::kPollCannotStart));
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, text(text_id::kPollCannotStart));
    EXPECT_EQ(link.readCount(), 0u);
    expectDisconnectedLook();
}

TEST_F(Connection, CloseWhileConnectedStopsThePollThread)
{
    ASSERT_TRUE(core().OnConnect().connected);
    link.holdReads(true);
    ASSERT_TRUE(link.waitForHeldReads(1));
    // Shutdown while a poll read is held still stops the poll thread and clears the running flag.
    core().shutdown();
    EXPECT_FALSE(core().poll().hasThread());
    EXPECT_EQ(values.pollRunning.load(), 0);
}

} // namespace
