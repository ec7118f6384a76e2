#pragma once
// The device search: every listed serial port, four line settings, every
// address 1..247, asked for the identification input registers 0 and 1. A
// controller answers 17 in register 0 and its firmware version in register 1.
//
// Threads: start(), requestStop() and snapshot() are called by the owner (the
// GUI thread); the search itself runs on a WorkerThread and publishes its
// state into a snapshot under a lock. The notifier is called on the worker
// after every change, outside the lock; it must only post work elsewhere.
// The destructor stops and joins the worker, so an owner that outlives its
// window never leaves a thread behind.

#include "foundation/port_access.h"
#include "foundation/worker_thread.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class CLanguage;
class Clock;
class DeviceLink;

// One line setting tried, as COM_Setup and DLL_SetIOProtocol take it.
struct SearchLineSetting
{
    uint32_t speed;    // 0 = 9600, 1 = 19200
    uint32_t dataBits; // 0 = 7, 1 = 8
    uint32_t parity;   // 0 = none
    uint32_t stopBits; // 1 = two
    uint32_t protocol; // 0 = RTU, 1 = ASCII
};

// In the order they are tried.
inline constexpr std::array<SearchLineSetting, 4> kSearchLineSettings{{
    {0, 1, 0, 1, 0}, // 9600 8N2 RTU
    {1, 1, 0, 1, 0}, // 19200 8N2 RTU
    {0, 0, 0, 1, 1}, // 9600 7N2 ASCII
    {1, 0, 0, 1, 1}, // 19200 7N2 ASCII
}};

struct FoundDevice
{
    QString port;
    int firmware = 0;
    int address = 0;
    int setting = 0; // index into kSearchLineSettings
    uint32_t timeoutMs = 0;

    bool operator==(const FoundDevice&) const = default;
};

namespace search_text {
// The texts of one line setting's list items in the settings window: speed,
// data bits, parity, stop bits, protocol.
struct SettingTexts
{
    QString speed, dataBits, parity, stopBits, protocol;
};
SettingTexts settingTexts(const SearchLineSetting& s, const CLanguage& language);
// "HLC-20 ver.3"
QString name(const FoundDevice& d, const CLanguage& language);
// "9600 8 No 2 250 RTU"
QString settings(const FoundDevice& d, const CLanguage& language);
// "12 min 5 s"
QString duration(int64_t ms, const CLanguage& language);
} // namespace search_text

struct SearchOptions
{
    uint32_t timeoutMs = 250;
    // Attempts per address: the request and one retry.
    int attempts = 2;
    // After a port refused its line settings.
    uint32_t setupFailurePauseMs = 2000;
    bool stopAtFirst = false;
    int firstAddress = 1;
    int lastAddress = 247;
    // Why a port did not open, when the user's rights are the reason; tests
    // put their own in, since root may open every device.
    std::function<PortAccess(const QString& port)> portAccess = probePortAccess;
};

// The order a search tries `ports` in: USB adapters first (their by-id
// names, then ttyUSB and ttyACM nodes), other devices (a simulator's
// pseudo-terminal), built-in UARTs (ttyAMA, ttyS) last, since a silent
// built-in port costs the whole address range before the adapter the
// controller hangs on is reached. A node that a by-id name in the list
// leads to is tried once, by that name. Otherwise the given order stays.
QStringList searchOrder(const QStringList& ports);

// The longest a search of `portCount` ports takes: every address of every
// line setting silent on every port.
int64_t worstCaseMs(int portCount, const SearchOptions& options);

struct SearchProgress
{
    int port = 0; // 1-based; 0 before the first port
    int portCount = 0;
    int setting = 0; // 1-based
    int settingCount = int(kSearchLineSettings.size());
    int address = 0;
    // Address steps done, and how many the search has at most: a port that
    // cannot be opened or configured takes its steps off.
    int64_t stepsDone = 0;
    int64_t stepsTotal = 0;
    // The time the remaining steps take if every one is silent (the worst
    // case), at the pace the silent addresses so far took; nothing before
    // the first silent address.
    std::optional<int64_t> msLeft;
};

struct SearchSnapshot
{
    bool running = false;
    // The search has ended (all tried, stopped, or the first one found).
    bool finished = false;
    QString status; // empty before the first search
    SearchProgress progress;
    std::vector<FoundDevice> devices; // in the order found
    // Set when the search has ended: for each port this user may not open,
    // how to get the right (empty when every port opened or was missing).
    QString accessNote;
};

class DeviceSearch
{
public:
    DeviceSearch(DeviceLink& link, Clock& clock, const CLanguage& language,
                 WorkerThread::Options threadOptions = {});
    ~DeviceSearch();
    DeviceSearch(const DeviceSearch&) = delete;
    DeviceSearch& operator=(const DeviceSearch&) = delete;

    void setNotifier(std::function<void()> notifier);

    // Starts the search of `ports` on the worker. False when a search runs
    // already or the thread could not be started.
    bool start(const QStringList& ports, const SearchOptions& options);
    // Asks the search to stop: it ends within one exchange (or pause slice).
    void requestStop();
    // Waits for the worker to end.
    void join();
    // A search thread is running (announced and not yet returned).
    bool running() const;
    bool hasThread() const { return m_worker.hasThread(); }

    SearchSnapshot snapshot() const;

    // The search itself on the calling thread, stopping when `stop` answers
    // true. start() runs it on the worker; benchmarks call it directly.
    void run(const QStringList& ports, const SearchOptions& options,
             const std::function<bool()>& stop);

private:
    void publish(const std::function<void(SearchSnapshot&)>& change);
    bool pause(uint32_t ms, const std::function<bool()>& stop);

    DeviceLink& m_link;
    Clock& m_clock;
    const CLanguage& m_language;

    mutable std::mutex m_mutex;
    SearchSnapshot m_state;
    std::function<void()> m_notifier;

    // Last: joined before anything it uses goes.
    WorkerThread m_worker;
};
