// The database window with a full day: 86,400 one-second records, five
// series visible on a plot 1,000 pixels wide. Measured against a peer in the
// same run: reading the day file's bytes without decoding them.
//
//   load    LoadDayFile + RecomputeSeriesScale + RedrawSeries   (aim: < 50 ms)
//   paint   one paint with the cursor moving, its read-out box
//           (each series' value at the cursor's time) included  (aim: < 5 ms)
//   zoom    one zoom step with its redraw                       (aim: < 20 ms)
//   append  one record a day being recorded gained: the scale
//           and the layers extended, or the whole plot redrawn
//           when the window follows the record                  (aim: < 20 ms)
//
// It also draws the five series record by record, a segment per record as a
// plot without per-pixel columns would, to show what the columns save.
//
//   plot_bench [runs]

#include "database/day_loader.h"
#include "database/gui/plot_widget.h"
#include "database/series_scale.h"
#include "foundation/language.h"
#include "tests/database/day_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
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

template <typename F> Stats measure(int runs, F&& run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

void row(const char* name, const Stats& s, const Stats& peer, double aim)
{
    std::printf("%-44s best %8.3f ms  median %8.3f ms  = %6.2f x peer", name, s.best, s.median,
                s.median / peer.median);
    if (aim > 0)
        std::printf("  (aim < %g ms: %s)", aim, s.median < aim ? "met" : "MISSED");
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString path = dir.filePath("12122026.db");
    if (!writeDayFile(path, {12, 12, 2026}, fullDayRecords())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 fileSize = QFileInfo(path).size();

    // The peer: the file's bytes into memory, no decoding.
    std::vector<char> raw(static_cast<size_t>(fileSize));
    const Stats peer = measure(runs, [&](int) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        size_t done = 0;
        while (done < raw.size()) {
            const ssize_t n = ::read(fd, raw.data() + done, raw.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
        if (done != raw.size())
            std::abort();
    });

    CLanguage language;
    CGraphMix plot(language);
    plot.resize(1000, 400);
    plot.DrawBackground();
    PlotView& view = plot.view();
    const std::array<int, plot::kSeriesCount> series{5, 6, 7, 9, 12};
    plot.setSelections(series);
    SeriesScale scale;
    std::copy(series.begin(), series.end(), scale.selection.begin());
    view.seriesColor = {0x0043B251, 0x003034DC, 0x0030AFE3, 0x00EBE743, 0x00393A6F};

    const Stats load = measure(runs, [&](int) {
        auto day = std::make_shared<LoadedDay>(loadDayFile(path));
        if (day->status != LoadedDay::Status::Ok || day->records.size() != 86400)
            std::abort();
        scale.recompute(day->records);
        view.seriesMax = scale.plotMax();
        view.seriesMin = scale.plotMin();
        view.seriesDivisor = scale.plotDivisor();
        plot.setRecords(std::shared_ptr<const std::vector<_tagSTRUCT_DATA>>(day, &day->records));
        plot.RedrawSeries();
    });
    const Stats decodeOnly = measure(runs, [&](int) {
        if (loadDayFile(path).records.size() != 86400)
            std::abort();
    });

    // A paint: the screen buffer is an image of the control's size.
    QImage screen(plot.size(), QImage::Format_RGB32);
    view.plotMode = PlotMode::Cursor;
    const Stats paint = measure(runs * 10, [&](int i) {
        view.cursorPoint = QPoint(view.plotLeft() + (i * 37) % 600, 40 + (i * 13) % 300);
        QPainter p(&screen);
        plot.compose(p);
    });

    // The read-out box alone: each series' record at the cursor's time.
    const Stats readout = measure(runs * 10, [&](int i) {
        view.cursorPoint = QPoint(view.plotLeft() + (i * 37) % 600, 40 + (i * 13) % 300);
        if (plot.readoutLines().size() != 6)
            std::abort();
    });

    view.plotMode = PlotMode::Zoom;
    const Stats zoom = measure(runs * 2, [&](int i) {
        view.cursorPoint = QPoint(view.plotLeft() + 480, 100);
        if (i % 30 == 0)
            view.ShowWholeDay();
        view.ZoomIn();
        plot.DrawBackground();
        plot.RedrawSeries();
    });
    // A day being recorded: the full day less its last records, which come
    // one by one as the recorder appends them.
    auto live = std::make_shared<std::vector<_tagSTRUCT_DATA>>(*plot.records());
    const std::vector<_tagSTRUCT_DATA> tail(live->end() - runs * 4, live->end());
    live->resize(live->size() - tail.size());
    plot.setRecords(live);
    view.ShowWholeDay();
    scale.recompute(*live);
    view.seriesMax = scale.plotMax();
    view.seriesMin = scale.plotMin();
    plot.DrawBackground();
    plot.RedrawSeries();
    size_t next = 0;
    const auto append = [&] {
        const size_t from = live->size();
        live->push_back(tail[next++]);
        if (scale.extend(*live, from)) {
            view.seriesMax = scale.plotMax();
            view.seriesMin = scale.plotMin();
        }
    };
    const Stats appendDrawn = measure(runs * 2, [&](int) {
        append();
        plot.recordsAppended(live->size() - 1);
    });
    // Zoomed to the last ten minutes: every record moves the window.
    view.setView(live->back().hour * 3600.0 + live->back().minute * 60 + live->back().second - 600,
                 live->back().hour * 3600.0 + live->back().minute * 60 + live->back().second);
    plot.DrawBackground();
    plot.RedrawSeries();
    const Stats appendFollowed = measure(runs * 2, [&](int) {
        const auto& last = live->back();
        const uint32_t before = last.hour * 3600u + last.minute * 60u + last.second;
        append();
        const auto& now = live->back();
        if (!view.follow(before, now.hour * 3600u + now.minute * 60u + now.second))
            std::abort();
        plot.DrawBackground();
        plot.RedrawSeries();
    });
    plot.setRecords(std::make_shared<std::vector<_tagSTRUCT_DATA>>(fullDayRecords()));

    view.ShowWholeDay();
    plot.RedrawSeries();
    const uint64_t columnLines = plot.linesDrawn();
    const uint64_t segments = plot.naiveSegments();

    // The drawing the columns replace: a segment per linked record.
    const auto& records = *plot.records();
    QImage layer(plot.size(), QImage::Format_ARGB32_Premultiplied);
    const Stats naive = measure(runs, [&](int) {
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        for (int k = 0; k < plot::kSeriesCount; ++k) {
            p.setPen(QPen(QColor(Qt::black), 1, Qt::SolidLine, Qt::SquareCap));
            std::vector<QLine> lines;
            lines.reserve(records.size());
            QPoint last;
            for (size_t r = 0; r < records.size(); ++r) {
                const auto& d = records[r];
                const uint32_t t = d.hour * 3600u + d.minute * 60u + d.second;
                if (r == 0 || !d.link) {
                    last = QPoint(view.timeToX(t), view.plotBottom());
                    continue;
                }
                const QPoint pt(view.timeToX(t), view.valueToY(k, d.values[size_t(series[k])]));
                if (view.plotLeft() < pt.x() && pt.x() < view.plotRight())
                    lines.emplace_back(last, pt);
                last = pt;
            }
            p.drawLines(lines.data(), int(lines.size()));
        }
    });
    const Stats columns = measure(runs, [&](int) { plot.RedrawSeries(); });

    std::printf(
        "A full day (%lld bytes, 86,400 records), five series, plot %dx%d pixels; %d runs\n",
        qint64(fileSize), plot.width(), plot.height(), runs);
    row("peer: read the file's bytes", peer, peer, 0);
    row("decode only (loadDayFile)", decodeOnly, peer, 0);
    row("load + RecomputeSeriesScale + RedrawSeries", load, peer, 50);
    row("paint with the cursor moving, read-out box", paint, peer, 5);
    row("  the read-out box's values alone", readout, peer, 0);
    row("zoom step (ZoomIn + redraw)", zoom, peer, 20);
    row("live record added to the drawn day", appendDrawn, peer, 20);
    row("live record, window following (redraw)", appendFollowed, peer, 20);
    row("RedrawSeries, per-pixel columns", columns, peer, 0);
    row("the same, a segment per record", naive, peer, 0);
    std::printf("lines drawn: %llu per-pixel-column lines instead of %llu segments (%.0fx fewer); "
                "drawing %.1fx faster\n",
                (unsigned long long)columnLines, (unsigned long long)segments,
                double(segments) / double(std::max<uint64_t>(columnLines, 1)),
                naive.median / columns.median);
    return 0;
}
