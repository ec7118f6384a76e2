#pragma once
// The Connect/Disconnect button and the routines behind it: configure the
// link from the settings record, open the serial port or the TCP connection,
// identify the device, start the poll thread; on disconnect or any failure
// stop the poll thread, close the link and give the window its disconnected
// look.
//
// The exchanges of a connect (set-up, open, identification) can take as long
// as the time-out and attempt settings allow, so the window never runs them
// on its own thread: OnConnectAsync() runs them on a worker while the state
// label says "Connecting…" and the button offers Disconnect, which stops the
// attempt at its next exchange. The end comes back to the owner's thread,
// where the message of a failure is shown (the same messages, in the same
// order, as a connect on one thread) and the poll thread is started.
// OnConnect() runs the same sequence on the calling thread, for a caller that
// may block (a headless worker, a test).
//
// Threads: every member function runs on the owner's thread (the GUI
// thread); the attempt's exchanges run on the connect worker.

#include "foundation/background_job.h"
#include "station/live_state.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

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
    // The operator stopped the attempt; nothing was shown.
    bool stopped = false;
    // String id of the message the operator was shown, 0 for none.
    int messageId = 0;
};

// What the exchanges of a connect found, before anything is shown.
struct ConnectAttempt
{
    enum class Outcome { Identified, Failed, Stopped };
    Outcome outcome = Outcome::Stopped;
    // Failed: the message to show.
    int messageId = 0;
    QString text;
};

class ConnectionManager
{
public:
    // Identification results besides 0 (supported device) and the library's
    // request failures (HL20_IO_ERROR and below).
    static constexpr int kUnsupportedDevice = -1;
    static constexpr int kNoAnswer = -2;
    // Not a result of the device: a stop request ended the identification.
    static constexpr int kStopped = -3;
    static constexpr int kIdentifyPasses = 5;
    static constexpr uint32_t kRetryPauseMs = 10;

    using Finished = std::function<void(const ConnectResult&)>;

    ConnectionManager(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                      Prompter& prompter, const CLanguage& language, LinkValues& linkValues,
                      LiveValues& live, AlarmFlags& flags, DisplayChannel& display, PollCycle& poll,
                      BackgroundJob::Options attemptOptions = {});
    ~ConnectionManager();

    // The button on a thread that must not block: zeroes the live values;
    // then, while an attempt runs, stops it; while connected, disconnects;
    // otherwise starts the connect sequence on the connect worker and
    // returns at once. `finished` runs on this thread when an attempt has
    // ended (after its message was answered), and after a disconnect.
    void OnConnectAsync(Finished finished);
    // An attempt runs (from OnConnectAsync until its end has been handled).
    bool connecting() const { return m_attempt.busy(); }
    // Disconnect while connecting: the attempt ends at its next exchange
    // (the link is closed, so a request on the line fails now) and shows no
    // message. The button stays grey until the attempt has ended.
    void cancelConnect();

    // The button on a thread that may block for the whole sequence.
    ConnectResult OnConnect();

    // The exchanges of a connect, on the calling thread: time-out and framing
    // to the library, open (and set up) the port or the connection, identify.
    // `stop`, when raised, ends it before its next exchange.
    ConnectAttempt attemptConnect(const std::atomic<bool>* stop = nullptr);
    // Back on the owner's thread: a failure's message and the disconnect
    // steps, or the poll thread and the connected look. `stopped` ends it
    // as the operator's Disconnect does, without a message.
    ConnectResult finishConnect(const ConnectAttempt& attempt, bool stopped = false);

    // Reads registers 0 and 1: 0 for an HLC-20 with firmware 1..10, -1 for
    // another device, -2 for no answer in five passes, or the library's
    // code (HL20_IO_ERROR or below) of a transport failure; kStopped when
    // `stop` was raised. Sets firmwareVersion.
    int IdentifyDevice(const std::atomic<bool>* stop = nullptr);

    // The disconnect steps: stop and join the poll thread, close the link,
    // disconnected look, link values to 0.
    void Disconnect();

    // The main window's close: stops an attempt and the poll thread without
    // waiting for a request in flight to time out (the link is closed under
    // them). Nothing of an attempt is handled after it.
    void shutdown();

private:
    ConnectAttempt failure(int messageId, const QString& text);
    ConnectResult fail(int messageId, const QString& text);
    void closeLink();
    // Says that no thread for the exchanges could start; the program then
    // closes, as when the poll thread cannot start.
    ConnectResult pollCannotStart();
    void showConnecting();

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

    // What the connect worker found; written by the worker, read by the
    // owner once the worker has handed its end back.
    ConnectAttempt m_found;
    bool m_shutDown = false;
    // Last: the worker ends before anything it uses goes away.
    BackgroundJob m_attempt;
};
