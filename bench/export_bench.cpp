// Exporting one day of one-second records (86,400) from its day file, to
// .xls (our own writer), .xlsx (libxlsxwriter) and .csv (our writer),
// measured against its peer in the same run: the same rows written as CSV
// by a plain loop over the standard library (std::ofstream, snprintf with
// the 17 digits every double needs). Target: the full day in under 2 s as
// .xls.
//
// Each format also runs as the export did before the link column and the
// number formats (16 columns, every number in the general format), so the
// cost of both shows in the same run; target: within 10 % of that.
//
//   export_bench [runs]

#include "database/day_export.h"
#include "database/day_file.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kRecords = 86400;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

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
        run();
        ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

bool writeDay(const QString& path)
{
    QByteArray bytes;
    const auto header = day_file::encodeHeader(DayDate{7, 3, 2024});
    bytes.append(reinterpret_cast<const char*>(header.data()), header.size());
    std::array<bool, kAlarmCount> alarms{};
    LiveValues::Sample values{};
    for (uint64_t i = 0; i < kRecords; ++i) {
        for (int k = 0; k < kMeasureCount; ++k)
            values[size_t(k)] = int32_t((i * 37 + uint64_t(k) * 101) % 4000);
        const DayTime t{uint16_t(i / 3600), uint16_t(i / 60 % 60), uint16_t(i % 60)};
        const auto record = day_file::encodeRecord(1, t, alarms, values);
        bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The peer: read the day, write every row with the standard library alone.
void plainCsv(const QString& dayFile, const std::string& target, const QStringList& header)
{
    DayFileReader reader;
    std::vector<_tagSTRUCT_DATA> records;
    if (reader.open(dayFile) != DayFileReader::Status::Ok || !reader.readAll(records))
        std::abort();
    const auto measures = device_catalogue::measureEntries();
    std::ofstream out(target, std::ios::binary);
    for (int c = 0; c < header.size(); ++c)
        out << (c ? "," : "") << '"' << header[c].toStdString() << '"';
    out << "\r\n";
    const DayDate d = reader.header().date;
    char buffer[64];
    for (const _tagSTRUCT_DATA& r : records) {
        std::snprintf(buffer, sizeof buffer, "%.2u.%.2u.%.4u,%.2u:%.2u:%.2u", d.day, d.month,
                      d.year, r.hour, r.minute, r.second);
        out << buffer;
        for (size_t k = 0; k < measures.size(); ++k) {
            const float v = float(r.values[k]) / float(measures[k].m_nDivider);
            std::snprintf(buffer, sizeof buffer, ",%.17g", double(v));
            out << buffer;
        }
        out << "\r\n";
    }
}

// The writer as the export had it before: the link column dropped and
// every number in the general format.
class WithoutFormats final : public WorkbookWriter
{
public:
    explicit WithoutFormats(std::unique_ptr<WorkbookWriter> inner) : m_inner(std::move(inner)) {}
    bool addSheet(std::string_view name) override { return m_inner->addSheet(name); }
    bool addRow(std::span<const WorkbookCell> cells) override
    {
        m_row.assign(cells.begin(), cells.begin() + std::min<size_t>(cells.size(), 16));
        for (WorkbookCell& c : m_row)
            c.decimals = -1;
        return m_inner->addRow(m_row);
    }
    bool close() override { return m_inner->close(); }
    uint64_t maxRowsPerSheet() const override { return m_inner->maxRowsPerSheet(); }

private:
    std::unique_ptr<WorkbookWriter> m_inner;
    std::vector<WorkbookCell> m_row;
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString day = dir.filePath(QStringLiteral("07032024.db"));
    if (!writeDay(day)) {
        std::fprintf(stderr, "cannot write the day file\n");
        return 1;
    }
    CLanguage language;
    language.setLanguage(1);
    const QStringList header = day_export::headerTexts(language);

    const day_export::WriterFactory plain = [](WorkbookFormat f, const std::string& path) {
        return std::unique_ptr<WorkbookWriter>(
            std::make_unique<WithoutFormats>(makeWorkbookWriter(f, path)));
    };
    const auto exportOnce = [&](WorkbookFormat format, const char* name, bool before) {
        const QStringList columns = before ? header.mid(0, 16) : header;
        const auto r =
            day_export::run({day, dir.filePath(QString::fromLatin1(name)), format, columns, {}}, {},
                            before ? plain : day_export::WriterFactory(makeWorkbookWriter));
        if (r.status != day_export::Status::Written)
            std::abort();
    };
    // The export as it is and as it was run in turns, so a change in the
    // machine's load falls on both alike.
    const auto exportAs = [&](WorkbookFormat format, const char* name, Stats& before) {
        std::vector<double> now, then;
        for (int i = 0; i < runs; ++i) {
            auto start = Clock::now();
            exportOnce(format, name, false);
            now.push_back(msSince(start));
            start = Clock::now();
            exportOnce(format, name, true);
            then.push_back(msSince(start));
        }
        const auto stats = [](std::vector<double>& ms) {
            std::sort(ms.begin(), ms.end());
            return Stats{ms.front(), ms[ms.size() / 2]};
        };
        before = stats(then);
        return stats(now);
    };
    const Stats peer = measure(runs, [&] {
        plainCsv(day, dir.filePath(QStringLiteral("plain.csv")).toStdString(), header);
    });
    Stats xlsBefore, xlsxBefore, csvBefore;
    const Stats xls = exportAs(WorkbookFormat::Xls, "day.xls", xlsBefore);
    const Stats xlsx = exportAs(WorkbookFormat::Xlsx, "day.xlsx", xlsxBefore);
    const Stats csv = exportAs(WorkbookFormat::Csv, "day.csv", csvBefore);

    std::printf("export of %llu records, %d runs (best / median ms)\n",
                static_cast<unsigned long long>(kRecords), runs);
    std::printf("  peer: plain CSV, standard library  %8.1f / %8.1f\n", peer.best, peer.median);
    const auto line = [&](const char* what, const Stats& s) {
        std::printf("  %-34s %8.1f / %8.1f   x%.2f of the peer\n", what, s.best, s.median,
                    s.median / peer.median);
    };
    line(".xls (our BIFF8 writer)", xls);
    line(".xlsx (libxlsxwriter)", xlsx);
    line(".csv (our writer)", csv);
    line(".xls as before (no link, general)", xlsBefore);
    line(".xlsx as before", xlsxBefore);
    line(".csv as before", csvBefore);
    std::printf("  .xls full day under 2 s: %s\n", xls.median < 2000 ? "yes" : "NO");
    const auto within = [](const char* what, const Stats& now, const Stats& before) {
        // The best runs: the least disturbed by other work on the machine.
        const double ratio = now.best / before.best;
        std::printf("  %s with link column and number formats: x%.3f of before, best runs "
                    "(x%.3f medians): %s\n",
                    what, ratio, now.median / before.median,
                    ratio <= 1.10 ? "within 10 %" : "MORE than 10 %");
    };
    within(".xls ", xls, xlsBefore);
    within(".xlsx", xlsx, xlsxBefore);
    within(".csv ", csv, csvBefore);
    return 0;
}
