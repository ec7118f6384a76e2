// The database window with a year of day files (365): what its list refresh
// and a change of the view cost the GUI thread.
//
//   list   reading the folder (DayFileList::refresh: every file's header
//          checked) as the window used to on its own thread, and the
//          window's RefreshFileList now (read on the loader's worker, the
//          list filled when it is back): the whole round trip and the
//          longest time the window's event loop stood still meanwhile.
//          With the files in the page cache and with their pages dropped
//          first (the first opening after a restart); peer: the same bytes
//          read by a plain loop (open, 56 bytes at offset 0, close).
//   view   a click on a series' visibility box, with the profile on disk;
//          peer: the same click with a profile held in memory, so the
//          ratio is what remembering the view costs the click; and the one
//          write of the changed view when the window is hidden.
//
// The day files hold ten records each: the list reads 56 bytes of a file
// whatever its size, and a year of full days would be 2 GB of disk.
//
//   day_list_bench [runs]

#include "database/day_file.h"
#include "database/gui/database_window.h"
#include "database/recorder.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "tests/database/day_fixture.h"
#include "tests/database/memory_profile_store.h"
#include "widgets/dialog_units.h"
#include "widgets/state/color_chooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Stats
{
    double best = 0;
    double median = 0;
};

// `prepare` runs before each measured run, outside the time.
template <typename F, typename P = void (*)()>
Stats measure(
    int runs, F&& run, P&& prepare = [] {})
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

void row(const char* name, const Stats& s, const Stats& peer)
{
    std::printf("%-46s best %9.3f ms  median %9.3f ms  = %7.2f x peer\n", name, s.best, s.median,
                s.median / peer.median);
}

class Silent final : public Prompter
{
public:
    PromptAnswer ask(const PromptRequest& r) override { return defaultAnswer(r); }
};

class NoColors final : public ColorChooser
{
public:
    std::optional<uint32_t> chooseColor(uint32_t) override { return std::nullopt; }
};

// Drops the files' pages from the page cache (only ours: nothing else on
// the machine is disturbed), as after a restart.
void dropPages(const QStringList& paths)
{
    for (const QString& p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void plainRead(const QStringList& paths)
{
    char head[56];
    for (const QString& p : paths) {
        const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY);
        if (fd < 0 || ::pread(fd, head, sizeof head, 0) != sizeof head)
            std::abort();
        ::close(fd);
    }
}

// The window's refresh from the call until the list is shown; `stall` gets
// the longest time between two turns of the event loop meanwhile.
void roundTrip(CDataDlg& dlg, double& stall)
{
    QElapsedTimer since;
    QTimer tick;
    tick.setInterval(0);
    double longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    since.start();
    tick.start();
    dlg.RefreshFileList();
    longest = std::max(longest, since.nsecsElapsed() / 1e6);
    since.restart();
    while (dlg.isRefreshing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
    longest = std::max(longest, since.nsecsElapsed() / 1e6);
    stall = longest;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    QStringList paths;
    std::vector<_tagSTRUCT_DATA> records;
    for (int s = 0; s < 10; ++s)
        records.push_back(dayRecord(8, 0, s));
    QDate date(2025, 1, 1);
    for (int d = 0; d < 365; ++d, date = date.addDays(1)) {
        const DayDate day{uint16_t(date.day()), uint16_t(date.month()), uint16_t(date.year())};
        const QString path = dir.filePath(day_file::fileName(day));
        if (!writeDayFile(path, day, records)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
    }

    _tagSTRUCT_SETTINGS settings{};
    LoadDefaultSettings(settings);
    CLanguage language;
    language.setLanguage(1);
    Silent prompter;
    NoColors colors;
    LiveValues live;
    RecorderShared shared(live);
    QTemporaryDir profileDir;
    ProfileFile profile(profileDir.filePath(QStringLiteral("CPL_HLC20.INI")));
    MemoryProfileStore memory;
    CDataDlg onDisk({settings, language, prompter, profile, colors, shared, dir.path()});
    CDataDlg inMemory({settings, language, prompter, memory, colors, shared, dir.path()});

    Silent silent;
    DayFileList list(dir.path(), silent, language);
    std::vector<double> stalls;
    const auto trip = [&] {
        double stall = 0;
        roundTrip(onDisk, stall);
        stalls.push_back(stall);
    };
    const auto stallStats = [&] {
        std::sort(stalls.begin(), stalls.end());
        const Stats s{stalls.front(), stalls[stalls.size() / 2]};
        stalls.clear();
        return s;
    };
    const auto drop = [&] { dropPages(paths); };
    const Stats peerWarm = measure(runs, [&] { plainRead(paths); });
    const Stats syncWarm = measure(runs, [&] { list.refresh(); });
    const Stats tripWarm = measure(runs, trip);
    const Stats stallWarm = stallStats();
    const Stats peerCold = measure(
        runs, [&] { plainRead(paths); }, drop);
    const Stats syncCold = measure(
        runs, [&] { list.refresh(); }, drop);
    const Stats tripCold = measure(runs, trip, drop);
    const Stats stallCold = stallStats();
    if (onDisk.fileList().entries().size() != 365) {
        std::fprintf(stderr, "the list holds %zu files\n", onDisk.fileList().entries().size());
        return 1;
    }

    auto toggle = [](CDataDlg& dlg) {
        auto* box = dlg.findChild<QCheckBox*>(controlName(CDataDlg::kVisible1));
        box->click();
    };
    const Stats viewMemory = measure(runs, [&] { toggle(inMemory); });
    const Stats viewDisk = measure(runs, [&] { toggle(onDisk); });
    // The view changed meanwhile is written once, when the window is hidden.
    onDisk.show();
    const Stats viewWritten = measure(
        runs, [&] { onDisk.hide(); },
        [&] {
            onDisk.show();
            toggle(onDisk);
        });

    std::printf("365 day files; %d runs\n", runs);
    row("peer: 56 bytes of each file, page cache warm", peerWarm, peerWarm);
    row("folder read on the calling thread, warm", syncWarm, peerWarm);
    row("RefreshFileList round trip, warm", tripWarm, peerWarm);
    row("  longest event-loop stall meanwhile", stallWarm, peerWarm);
    row("peer: the same, pages dropped first", peerCold, peerCold);
    row("folder read on the calling thread, cold", syncCold, peerCold);
    row("RefreshFileList round trip, cold", tripCold, peerCold);
    row("  longest event-loop stall meanwhile", stallCold, peerCold);
    row("peer: visibility click, profile in memory", viewMemory, viewMemory);
    row("visibility click, profile on disk", viewDisk, viewMemory);
    row("the changed view written, window hidden", viewWritten, viewMemory);
    std::printf("the window stands still for at most %.1f ms (warm) and %.1f ms (cold) of a "
                "refresh; limit 50 ms\n",
                stallWarm.median, stallCold.median);
    return 0;
}
