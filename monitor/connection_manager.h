#pragma once
// The Connect/Disconnect button and the routines behind it: configure the
// link from the settings record, open the serial port or the TCP connection,
// identify the device, start the poll thread; on disconnect or any failure
// stop the poll thread, close the link and give the window its disconnected
// look. Runs on the GUI thread and blocks it while identification is on the
// line, as the operator expects from the button.

#include "station/live_state.h"

#include <QString>
#include <cstdint>

class CLanguage;
class Clock;
class DeviceLink;
class DisplayChannel;
class PollCycle;
class Prompter;
struct _tagSTRUCT_SETTINGS;

struct ConnectResult
{
    bool connected = false;
    // The poll thread could not be started: the program has to close.
    bool closeProgram = false;
    // String id of the message the operator was shown, 0 for none.
    int messageId = 0;
};

class ConnectionManager
{
public:
    // Identification results besides 0 (supported device) and the library's
    // codes of -100 and below.
    static constexpr int kUnsupportedDevice = -1;
    static constexpr int kNoAnswer = -2;
    static constexpr int kIdentifyPasses = 5;
    static constexpr uint32_t kRetryPauseMs = 10;

    ConnectionManager(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                      Prompter& prompter, const CLanguage& language, LinkValues& linkValues,
                      LiveValues& live, AlarmFlags& flags, DisplayChannel& display,
                      PollCycle& poll);

    // The button: zeroes the live values, then connects when pollRunning is 0,
    // otherwise disconnects.
    ConnectResult OnConnect();

    // Reads registers 0 and 1: 0 for an HLC-20 with firmware 1..10, -1 for
    // another device, -2 for no answer in five passes, or the library's
    // code (-100 or below) of a transport failure. Sets firmwareVersion.
    int IdentifyDevice();

    // The disconnect steps: stop and join the poll thread, close the link,
    // disconnected look, link values to 0.
    void Disconnect();

    // The main window's close: stops the poll thread without waiting for a
    // request in flight to time out (the link is closed under it).
    void shutdown();

private:
    ConnectResult Connect();
    ConnectResult fail(int messageId, const QString& text);
    void closeLink();

    const _tagSTRUCT_SETTINGS& m_settings;
    DeviceLink& m_link;
    Clock& m_clock;
    Prompter& m_prompter;
    const CLanguage& m_language;
    LinkValues& m_values;
    LiveValues& m_live;
    AlarmFlags& m_flags;
    DisplayChannel& m_display;
    PollCycle& m_poll;
};
