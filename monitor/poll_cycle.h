#pragma once
// The poll thread: while connected it reads the controller's register blocks
// in a four-pass schedule, decodes them into the display state, the live
// values and the alarm list, and keeps the link values. The one-second timer
// of the main window calls OnTimer for the connection clock, the read rate
// and the detection of a silent device.
//
// Threads: start, requestStop, join and OnTimer run on the GUI thread;
// PollDevice on the poll thread. The only hand-shake is pollRunning; on top of
// it the thread is joined, so a new connect never overlaps an old thread and
// nothing changes the display after a disconnect.
//
// A Modbus/TCP link that broke (the peer closed or reset the connection; the
// library then has no link any more) is re-opened by the poll thread itself,
// with a growing pause between attempts, while the state label says so. The
// GUI thread closes the link only while holding holdLinkOpening(), after
// requestStop(), so a re-open in progress either finishes before the close or
// never starts: a disconnect always leaves the link closed. A serial line
// needs nothing of this: it answers again once the device does.

#include "foundation/settings_record.h"
#include "foundation/worker_thread.h"
#include "monitor/poll_decoder.h"
#include "station/station_snapshot.h"

#include <atomic>
#include <mutex>

class AlarmListModel;
class Clock;
class DeviceLink;
class DisplayChannel;

// How the poll thread is started: the hand-shake wait per try, the grace
// for a thread scheduled late (a start that fails even then closes the
// program) and the launcher tests replace.
using PollOptions = WorkerThread::Options;

class PollCycle
{
public:
    using Options = PollOptions;

    static constexpr int kWatchdogSeconds = 10;
    static constexpr int kLostAlarm = 31;
    // Pauses before the attempts to re-open a broken TCP link: the first,
    // then doubled each time up to the last.
    static constexpr uint32_t kFirstReopenPauseMs = 1000;
    static constexpr uint32_t kLastReopenPauseMs = 10000;

    PollCycle(DeviceLink& link, Clock& clock, const CLanguage& language,
              const DeviceCatalogues& catalogues, LinkValues& linkValues, LiveValues& live,
              DisplayChannel& display, AlarmListModel& alarms, Options options = {});
    ~PollCycle();

    PollCycle(const PollCycle&) = delete;
    PollCycle& operator=(const PollCycle&) = delete;

    // Starts the poll thread for `settings` (copied: they cannot change while
    // connected) and waits for it to set pollRunning; two tries. False when
    // it never came up; no thread is left behind then.
    bool start(const _tagSTRUCT_SETTINGS& settings);
    // Asks the poll thread to stop (pollRunning := 0); does not wait.
    void requestStop();
    // Waits for the poll thread to end. Close the link first so that a request
    // in flight fails at once instead of running into its time-out.
    void join();
    // Held by whoever opens or closes the link while a poll thread may run:
    // the poll thread around its re-open, the GUI thread around its close.
    [[nodiscard]] std::unique_lock<std::mutex> holdLinkOpening()
    {
        return std::unique_lock(m_linkOpening);
    }
    // True while a poll thread exists that has not been joined.
    bool hasThread() const { return m_worker.hasThread(); }
    // The poll thread is inside its cycle (safe from any thread).
    bool threadRunning() const { return m_worker.running(); }

    // Height of the heat graph in pixels, for the heat level.
    void setHeatGraphHeight(int pixels) { m_heatGraphHeight.store(pixels); }

    // The poll-cycle part of the one-second timer (GUI thread).
    void OnTimer();

    // Who hears of the station's state: after every pass, and whenever
    // reportState() is called. Set it while no poll thread runs; null for
    // nobody. The observer must outlive the cycle or be unset first.
    void setObserver(StationObserver* observer) { m_observer.store(observer); }
    // Hands the observer a snapshot of the state as it is now (any thread).
    void reportState();

    // The cycle. begin() resets the poll locals for `settings`; runPass() runs
    // one pass and returns false once pollRunning is found at 0; PollDevice()
    // repeats passes until then. A pass that finds the TCP link broken ends
    // there; the next one re-opens it first, as long as it takes.
    void begin(const _tagSTRUCT_SETTINGS& settings);
    bool runPass();
    void PollDevice();

    // Pause before each pass by update rate 0..4; other rates only yield.
    static uint32_t pauseForUpdateRate(int32_t rate);

private:
    void PollThreadProc();
    // The cycle ended on an exception without a stop request.
    void showPollStopped();
    bool running() const;
    void pause(uint32_t ms);
    void updateRate();
    void restartRateWindow();
    bool readPass();
    // Pauses and re-opens the broken TCP link until it opens or a stop is
    // requested; false on a stop.
    bool reopenLink();
    bool linkBroken(int result) const;
    // Reads a block and, if the device answered, decodes it; false when the
    // cycle has to stop. `group`: the stale_group of the values it refreshes
    // (0 for a block that only configures the decoding).
    template <class Decode>
    bool readBlock(uint32_t first, uint32_t count, uint32_t group, Decode decode);
    // Shows the value groups `stale` as stale (and no others).
    void showStale(uint32_t stale);

    DeviceLink& m_link;
    Clock& m_clock;
    const CLanguage& m_language;
    const DeviceCatalogues& m_catalogues;
    LinkValues& m_values;
    LiveValues& m_live;
    DisplayChannel& m_display;
    AlarmListModel& m_alarms;

    // Poll locals, owned by the polling thread once started.
    _tagSTRUCT_SETTINGS m_settings{};
    PollDecoder m_decoder;
    unsigned m_passMask = 1;
    unsigned m_failedReads = 0; // in the current pass
    uint32_t m_registersThisSecond = 0;
    uint32_t m_rateDeadline = 0;
    std::atomic<int> m_heatGraphHeight{0};
    // Value groups (stale_group) asked for and read in the current full
    // pass; read at least once since the start; shown as stale.
    uint32_t m_asked = 0;
    uint32_t m_refreshed = 0;
    uint32_t m_everRead = 0;
    uint32_t m_stale = 0;
    // The TCP link was found broken and has not been re-opened yet.
    bool m_linkBroken = false;
    // The state label says the link was lost: the first answer after the
    // re-open puts "Connected" back.
    bool m_showingLost = false;
    // The same for the other threads' snapshots.
    std::atomic<bool> m_reconnecting{false};
    std::atomic<StationObserver*> m_observer{nullptr};

    std::mutex m_linkOpening;

    WorkerThread m_worker;
};
