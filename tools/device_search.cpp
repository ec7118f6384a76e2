#include "tools/device_search.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "station/register_map.h"
#include "tools/tools_text.h"

#include "hl20dll.h"

#include <QFileInfo>
#include <algorithm>

namespace {

constexpr uint32_t kAnswerBufferSize = 10;
// A long pause is slept in slices so a stop is heard within one slice.
constexpr uint32_t kPauseSliceMs = 50;

} // namespace

namespace search_text {

SettingTexts settingTexts(const SearchLineSetting& s, const CLanguage& language)
{
    return {s.speed == 1 ? QStringLiteral("19200") : QStringLiteral("9600"),
            s.dataBits == 0 ? QStringLiteral("7") : QStringLiteral("8"),
            language.text(s.parity == 1 ? tools_text::kYes : tools_text::kNo),
            s.stopBits == 1 ? QStringLiteral("2") : QStringLiteral("1"),
            s.protocol == 1 ? QStringLiteral("ASCII") : QStringLiteral("RTU")};
}

QString name(const FoundDevice& d, const CLanguage& language)
{
    return language.text(tools_text::kNamePrefix) + QString::number(d.firmware);
}

QString settings(const FoundDevice& d, const CLanguage& language)
{
    const SettingTexts t =
        settingTexts(kSearchLineSettings[size_t(std::clamp(d.setting, 0, 3))], language);
    return QStringList{t.speed,   t.dataBits, t.parity, t.stopBits, QString::number(d.timeoutMs),
                       t.protocol}
        .join(QLatin1Char(' '));
}

QString duration(int64_t ms, const CLanguage& language)
{
    const int64_t seconds = (std::max<int64_t>(ms, 0) + 999) / 1000;
    return language.text(tools_text::kDurationFormat).arg(seconds / 60).arg(seconds % 60);
}

} // namespace search_text

DeviceSearch::DeviceSearch(DeviceLink& link, Clock& clock, const CLanguage& language,
                           WorkerThread::Options threadOptions)
    : m_link(link), m_clock(clock), m_language(language), m_worker(std::move(threadOptions))
{
}

DeviceSearch::~DeviceSearch()
{
    setNotifier({});
    m_worker.requestStop();
    m_worker.join();
}

void DeviceSearch::setNotifier(std::function<void()> notifier)
{
    std::lock_guard lock(m_mutex);
    m_notifier = std::move(notifier);
}

bool DeviceSearch::start(const QStringList& ports, const SearchOptions& options)
{
    if (running())
        return false;
    // A thread that ended on its own is still to be joined before the next.
    m_worker.join();
    {
        std::lock_guard lock(m_mutex);
        m_state.finished = false;
    }
    return m_worker.start(
        [this, ports, options] {
            run(ports, options, [this] { return m_worker.stopRequested(); });
        },
        [this] { publish([](SearchSnapshot& s) { s.running = true; }); });
}

void DeviceSearch::requestStop()
{
    m_worker.requestStop();
}

void DeviceSearch::join()
{
    m_worker.join();
}

namespace {

int searchRank(const QString& port)
{
    const QString name = QFileInfo(port).fileName();
    if (port.contains(QStringLiteral("/serial/by-id/")))
        return 0;
    if (name.startsWith(QStringLiteral("ttyUSB")))
        return 1;
    if (name.startsWith(QStringLiteral("ttyACM")))
        return 2;
    if (name.startsWith(QStringLiteral("ttyAMA")))
        return 4;
    if (name.startsWith(QStringLiteral("ttyS")))
        return 5;
    return 3;
}

} // namespace

QStringList searchOrder(const QStringList& ports)
{
    // The devices the by-id names lead to, so their ttyUSBn is not tried twice.
    QStringList behindById;
    for (const QString& p : ports) {
        if (searchRank(p) == 0) {
            const QString target = QFileInfo(p).canonicalFilePath();
            if (!target.isEmpty())
                behindById << target;
        }
    }
    QStringList kept;
    for (const QString& p : ports) {
        if (kept.contains(p))
            continue;
        if (searchRank(p) != 0 && behindById.contains(QFileInfo(p).canonicalFilePath()))
            continue;
        kept << p;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) {
        return searchRank(a) < searchRank(b);
    });
    return kept;
}

int64_t worstCaseMs(int portCount, const SearchOptions& options)
{
    const int64_t addresses = std::max(0, options.lastAddress - options.firstAddress + 1);
    return int64_t(kSearchLineSettings.size()) * portCount * addresses *
           std::max(1, options.attempts) * int64_t(options.timeoutMs);
}

bool DeviceSearch::running() const
{
    std::lock_guard lock(m_mutex);
    return m_state.running;
}

SearchSnapshot DeviceSearch::snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void DeviceSearch::publish(const std::function<void(SearchSnapshot&)>& change)
{
    std::function<void()> notifier;
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
        notifier = m_notifier;
    }
    // Called outside the lock: a notifier that reads the snapshot at once
    // must not deadlock.
    if (notifier)
        notifier();
}

bool DeviceSearch::pause(uint32_t ms, const std::function<bool()>& stop)
{
    while (ms > 0) {
        if (stop())
            return false;
        const uint32_t slice = std::min(ms, kPauseSliceMs);
        m_clock.sleepMs(slice);
        ms -= slice;
    }
    return !stop();
}

void DeviceSearch::run(const QStringList& givenPorts, const SearchOptions& options,
                       const std::function<bool()>& stop)
{
    const CLanguage& lang = m_language;
    const QStringList ports = searchOrder(givenPorts);
    const int addresses = std::max(0, options.lastAddress - options.firstAddress + 1);
    const int settingCount = int(kSearchLineSettings.size());
    const int64_t allSteps = int64_t(settingCount) * ports.size() * addresses;

    publish([&](SearchSnapshot& s) {
        s.running = true;
        s.finished = false;
        s.devices.clear();
        s.accessNote.clear();
        s.status = lang.text(tools_text::kSearchStarts);
        s.progress = SearchProgress{};
        s.progress.portCount = int(ports.size());
        s.progress.stepsTotal = allSteps;
    });

    // The pace is measured over the silent addresses asked so far (every
    // attempt timed out): the worst case, which every remaining address may
    // be. It includes the retry and whatever the line makes the library wait
    // after a time-out. An address that answers costs a fraction of that and
    // would make the figure too small.
    int64_t stepsDone = 0;
    int64_t stepsSkipped = 0;
    int64_t silentSteps = 0;
    int64_t silentMs = 0;
    auto progress = [&](int port, int setting, int address) {
        SearchProgress p;
        p.port = port;
        p.portCount = int(ports.size());
        p.setting = setting;
        p.address = address;
        p.stepsDone = stepsDone;
        p.stepsTotal = allSteps - stepsSkipped;
        if (silentSteps > 0)
            p.msLeft = silentMs * (p.stepsTotal - stepsDone) / silentSteps;
        return p;
    };

    QStringList deniedPorts;
    QString accessNotes;
    bool done = false;
    bool anyFound = false;
    for (int si = 0; si < settingCount && !done; ++si) {
        const SearchLineSetting& ls = kSearchLineSettings[size_t(si)];
        for (int pi = 0; pi < ports.size() && !done; ++pi) {
            if (stop()) {
                done = true;
                break;
            }
            const QString& port = ports[pi];
            QString status = QStringLiteral("%1 %2...").arg(lang.text(tools_text::kOpening), port);
            publish([&](SearchSnapshot& s) {
                s.status = status;
                s.progress = progress(pi + 1, si + 1, 0);
            });

            m_link.setIoTimeout(options.timeoutMs);
            m_link.setIoProtocol(ls.protocol);
            if (m_link.comOpen(port) != HL20_OPEN_OK) {
                // A port that does not open costs nothing. One this user may
                // not open would look as empty as a silent one: the note
                // saying how to get the right is kept for the end.
                stepsSkipped += addresses;
                if (options.portAccess && !deniedPorts.contains(port)) {
                    const QString note = portAccessNote(lang, options.portAccess(port));
                    if (!note.isEmpty()) {
                        deniedPorts.append(port);
                        accessNotes += note;
                    }
                }
                continue;
            }
            status += lang.text(tools_text::kOpenedConfiguring);
            if (m_link.comSetup(ls.speed, ls.dataBits, ls.parity, ls.stopBits) != HL20_OPEN_OK) {
                status += lang.text(tools_text::kSetupFailed);
                stepsSkipped += addresses;
                publish([&](SearchSnapshot& s) {
                    s.status = status;
                    s.progress = progress(pi + 1, si + 1, 0);
                });
                m_link.comClose();
                if (!pause(options.setupFailurePauseMs, stop))
                    done = true;
                continue;
            }
            status += lang.text(tools_text::kConfiguredSearching);
            publish([&](SearchSnapshot& s) { s.status = status; });

            for (int address = options.firstAddress; address <= options.lastAddress; ++address) {
                if (stop()) {
                    done = true;
                    break;
                }
                publish([&](SearchSnapshot& s) {
                    s.status = status + QStringLiteral(" id:%1").arg(address);
                    s.progress = progress(pi + 1, si + 1, address);
                });
                const uint32_t began = m_clock.tickCount();
                std::optional<FoundDevice> found;
                bool silent = true;
                for (int attempt = 0; attempt < std::max(1, options.attempts); ++attempt) {
                    // Cleared before every request: a short answer must not
                    // show the version of a device found earlier.
                    uint8_t answer[kAnswerBufferSize] = {};
                    const int result = m_link.read04(uint32_t(address), reg::kInputDeviceId, 2,
                                                     answer, kAnswerBufferSize);
                    silent = silent && result == HL20_TIMEOUT;
                    // An answer without both registers is a failed read
                    // like no answer at all: a half-heard reply must not
                    // list a device with a made-up version.
                    if (result != 4)
                        continue; // the one retry
                    const int type = answer[0] << 8 | answer[1];
                    if (type == int(reg::kInputDeviceIdHlc20))
                        found = FoundDevice{port, int(int16_t(answer[2] << 8 | answer[3])), address,
                                            si, options.timeoutMs};
                    break; // any answer ends this address
                }
                if (silent) {
                    silentMs += int64_t(uint32_t(m_clock.tickCount() - began));
                    ++silentSteps;
                }
                ++stepsDone;
                if (found) {
                    anyFound = true;
                    publish([&](SearchSnapshot& s) { s.devices.push_back(*found); });
                    if (options.stopAtFirst) {
                        done = true;
                        break;
                    }
                }
            }
            m_link.comClose();
        }
    }

    // A search the operator stopped is not complete: it says so, and
    // whether anything was found before the stop.
    const bool stopped = stop() && !(options.stopAtFirst && anyFound);
    const unsigned statusId = !stopped   ? tools_text::kSearchDone
                              : anyFound ? tools_text::kSearchStoppedFound
                                         : tools_text::kSearchStoppedNothing;
    publish([&](SearchSnapshot& s) {
        s.status = lang.text(statusId);
        s.accessNote = accessNotes.trimmed();
        s.progress.stepsDone = stepsDone;
        s.progress.msLeft = 0;
        s.running = false;
        s.finished = true;
    });
}
