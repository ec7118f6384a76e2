#include "database/day_loader.h"

namespace {

// Opens `path` for `day`; false (and day.status set) when it is no day file.
bool openFor(DayFileReader& reader, LoadedDay& day)
{
    switch (reader.open(day.path)) {
    case DayFileReader::Status::Ok:
        day.date = reader.header().date;
        return true;
    case DayFileReader::Status::OpenFailed:
        day.status = LoadedDay::Status::OpenFailed;
        return false;
    case DayFileReader::Status::TooShort:
    case DayFileReader::Status::BadMagic:
    case DayFileReader::Status::WrongVersion:
        day.status = LoadedDay::Status::Invalid;
        return false;
    case DayFileReader::Status::ReadFailed:
        day.status = LoadedDay::Status::ReadFailed;
        return false;
    }
    return false;
}

} // namespace

LoadedDay loadDayFile(const QString& path)
{
    LoadedDay day;
    day.path = path;
    DayFileReader reader;
    if (!openFor(reader, day))
        return day;
    day.status =
        reader.readAll(day.records) ? LoadedDay::Status::Ok : LoadedDay::Status::ReadFailed;
    return day;
}

LoadedDay loadAppended(const QString& path, const DayDate& date, uint64_t known)
{
    LoadedDay day;
    day.path = path;
    day.first = known;
    DayFileReader reader;
    if (!openFor(reader, day)) {
        // A file that turned bad is no longer the day on the plot.
        if (day.status == LoadedDay::Status::Invalid)
            day.status = LoadedDay::Status::Changed;
        return day;
    }
    if (day.date != date || reader.recordCount() < known) {
        day.status = LoadedDay::Status::Changed;
        return day;
    }
    day.status = reader.readRecords(known, reader.recordCount() - known, day.records)
                     ? LoadedDay::Status::Ok
                     : LoadedDay::Status::ReadFailed;
    return day;
}

DayLoader::DayLoader(Done done, Listed listed)
    : m_done(std::move(done)), m_listed(std::move(listed))
{
}

DayLoader::~DayLoader()
{
    m_worker.requestStop();
    {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }
    m_worker.join();
}

bool DayLoader::ensureStarted()
{
    if (!m_started)
        m_started = m_worker.start([this] { run(); });
    return m_started;
}

uint64_t DayLoader::load(const QString& path)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_ticket;
        m_day = DayJob{path, false, {}, 0, ticket};
        m_cv.notify_all();
    }
    return ensureStarted() ? ticket : 0;
}

uint64_t DayLoader::loadAppended(const QString& path, const DayDate& date, uint64_t known)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_day && !m_day->appended)
            return 0;
        ticket = ++m_ticket;
        m_day = DayJob{path, true, date, known, ticket};
        m_cv.notify_all();
    }
    return ensureStarted() ? ticket : 0;
}

uint64_t DayLoader::list(const QString& folder)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_ticket;
        m_list = ListJob{folder, ticket};
        m_cv.notify_all();
    }
    return ensureStarted() ? ticket : 0;
}

void DayLoader::run()
{
    for (;;) {
        std::optional<DayJob> day;
        std::optional<ListJob> list;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_day || m_list || m_worker.stopRequested(); });
            if (m_worker.stopRequested())
                return;
            // The day the operator chose comes before the list.
            if (m_day)
                std::swap(day, m_day);
            else
                std::swap(list, m_list);
        }
        if (day) {
            auto loaded = std::make_shared<LoadedDay>(
                day->appended ? ::loadAppended(day->path, day->date, day->known)
                              : loadDayFile(day->path));
            if (m_done)
                m_done(day->ticket, std::move(loaded));
        } else if (list) {
            auto scan = std::make_shared<DayFolderScan>(DayFileList::scan(list->folder));
            if (m_listed)
                m_listed(list->ticket, std::move(scan));
        }
    }
}
