// Loading one day of one-second records (86,400) from a day file, measured
// against its peer in the same run: reading the file's bytes without
// decoding them, which no loader can beat. Also the cost of a record write
// with and without flushing it to the disk.
//
//   day_file_bench [runs]

#include "database/day_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats
{
    double best = 0;
    double median = 0;
};

template <typename F>
Stats measure(int runs, F&& run)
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

// A day as the recorder writes it at interval 1: link on, a few alarms
// coming and going, values that change every record.
QByteArray makeDay()
{
    const DayDate day{7, 3, 2024};
    const auto header = day_file::encodeHeader(day);
    QByteArray file(reinterpret_cast<const char*>(header.data()), int(header.size()));
    file.reserve(day_file::kHeaderSize + 86400 * day_file::kRecordSize);
    for (int t = 0; t < 86400; ++t) {
        std::array<bool, kAlarmCount> alarms{};
        alarms[size_t(t % 32)] = (t / 600) % 2 == 0;
        LiveValues::Sample values{};
        for (int i = 0; i < kMeasureCount; ++i)
            values[size_t(i)] = (t * (i + 1)) % 20000 - 10000;
        const auto r = day_file::encodeRecord(
            1, {uint16_t(t / 3600), uint16_t(t / 60 % 60), uint16_t(t % 60)}, alarms, values);
        file.append(reinterpret_cast<const char*>(r.data()), int(r.size()));
    }
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString path = dir.filePath("07032024.db");
    const QByteArray day = makeDay();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(day) != day.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    // The peer: the file's bytes into memory, no decoding.
    std::vector<char> raw(size_t(day.size()));
    const Stats rawRead = measure(runs, [&] {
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

    std::vector<_tagSTRUCT_DATA> records;
    const Stats load = measure(runs, [&] {
        DayFileReader reader;
        if (reader.open(path) != DayFileReader::Status::Ok || !reader.readAll(records) ||
            records.size() != 86400)
            std::abort();
    });

    const Stats decode = measure(runs, [&] {
        const auto* p = reinterpret_cast<const uint8_t*>(day.constData()) + day_file::kHeaderSize;
        for (size_t i = 0; i < records.size(); ++i)
            day_file::decodeRecord(p + i * day_file::kRecordSize, 4, 56, records[i]);
    });

    // Record writes: the recorder's way (each flushed) and without the flush.
    auto appendCost = [&](DayFileWriter::Durability durability, const char* name, int count) {
        const QString writePath = dir.filePath(QStringLiteral("%1.db").arg(name));
        DayFileWriter writer(durability);
        if (writer.open(writePath, {7, 3, 2024}) != DayFileWriter::OpenResult::Created)
            std::abort();
        std::array<uint8_t, day_file::kRecordSize> record{};
        const auto start = Clock::now();
        for (int i = 0; i < count; ++i)
            if (!writer.append(record))
                std::abort();
        return msSince(start) / count;
    };
    const double flushed = appendCost(DayFileWriter::Durability::FlushEachRecord, "flushed", 200);
    const double unflushed = appendCost(DayFileWriter::Durability::NoFlush, "unflushed", 2000);

    std::printf("day file: 86400 records, %lld bytes, %d runs (best / median)\n",
                static_cast<long long>(day.size()), runs);
    std::printf("  raw read (peer)        %8.2f / %8.2f ms\n", rawRead.best, rawRead.median);
    std::printf("  load (open + decode)   %8.2f / %8.2f ms   %.1fx the raw read, target < 50 ms\n",
                load.best, load.median, load.median / rawRead.median);
    std::printf("  decode from memory     %8.2f / %8.2f ms\n", decode.best, decode.median);
    std::printf("record write: flushed %.3f ms, not flushed %.4f ms (per record)\n", flushed,
                unflushed);
    return 0;
}
