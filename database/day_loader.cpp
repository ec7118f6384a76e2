/*
 * Loads day files and reads the day-file folder on one worker thread, so the window never waits on
 * the disk. Requests go into two single-slot mailboxes, one for a day and one for the list,
 * guarded by m_mutex. Each request gets a ticket from m_ticket, and a newer request overwrites a
 * waiting one of its kind. run() takes a waiting day before a waiting list. It hands each result
 * to the Done or Listed callback on the worker thread, and turns any exception from a day load
 * into a failed LoadedDay. The destructor stops the worker and joins it.
 */
#include "database/day_loader.h"

#include <new>
#include <stdexcept>

namespace {

// Opens `path` for `day`; false (and day.status set) when it is no day file.
bool openFor(DayFileReader& reader, LoadedDay& day)
{
    // The three header failures all become Invalid, so callers tell only "not a day file" apart
    // from open and read errors.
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
    // Reached only when the reader returns a value outside the enumerators listed above.
    return false;
}

// What a load that threw ends as. Its records are gone with the exception;
// this allocates little, so it still works when memory ran short.
std::shared_ptr<LoadedDay> failedLoad(const QString& path, LoadedDay::Status status,
                                      const char* what)
{
    auto day = std::make_shared<LoadedDay>();
    day->path = path;
    day->status = status;
    // bad_alloc passes null here, so `failure` stays empty for NoMemory.
    if (what)
        day->failure = what;
    return day;
}

} // namespace

LoadedDay loadDayFile(const QString& path)
{
    LoadedDay day;
    day.path = path;
    DayFileReader reader;
    if (!openFor(reader, day))
        return day;
    day.ignored = reader.ignoredCount();
    day.status =
        reader.readAll(day.records) ? LoadedDay::Status::Ok : LoadedDay::Status::ReadFailed;
    return day;
}

LoadedDay loadAppended(const QString& path, const DayDate& date, uint64_t known)
{
    LoadedDay day;
    day.path = path;
    // `first` is the file index of records[0]. With known 500 and 520 records in the file, the 20
    // new records are read and first is 500.
    day.first = known;
    DayFileReader reader;
    // OpenFailed and ReadFailed keep their own status; a header that no longer passes the check
    // reports Changed.
    if (!openFor(reader, day)) {
        // A file that turned bad is no longer the day on the plot.
        if (day.status == LoadedDay::Status::Invalid)
            day.status = LoadedDay::Status::Changed;
        return day;
    }
    // An equal count is not Changed. With 500 known and 500 in the file, readRecords asks for 0
    // records and the status is Ok with no records.
    if (day.date != date || reader.recordCount() < known) {
        day.status = LoadedDay::Status::Changed;
        return day;
    }
    day.status = reader.readRecords(known, reader.recordCount() - known, day.records)
                     ? LoadedDay::Status::Ok
                     : LoadedDay::Status::ReadFailed;
    return day;
}

DayLoader::DayLoader(Done done, Listed listed, ReadDay readDay)
    : m_done(std::move(done)), m_listed(std::move(listed)),
      m_readDay(readDay ? std::move(readDay) : ReadDay(loadDayFile))
{
}

DayLoader::~DayLoader()
{
    // Notifying while holding the mutex means the worker either has not yet tested its wait
    // predicate or is already waiting, so it cannot miss the stop.
    m_worker.requestStop();
    {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }
    m_worker.join();
}

bool DayLoader::ensureStarted()
{
    // A worker that ended (only a fault can end it before the destructor)
    // is started again: the loader stays usable.
    if (!m_started || !m_worker.running())
        m_started = m_worker.start([this] { run(); });
    return m_started;
}

uint64_t DayLoader::load(const QString& path)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        // Tickets increase under the lock and the first is 1, so 0 is free to mean "not started".
        ticket = ++m_ticket;
        // This overwrites any waiting day job, whole or appended.
        m_day = DayJob{path, false, {}, 0, ticket};
        m_cv.notify_all();
    }
    // On a failed start the job stays in m_day and 0 is returned.
    return ensureStarted() ? ticket : 0;
}

uint64_t DayLoader::loadAppended(const QString& path, const DayDate& date, uint64_t known)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        // A waiting whole load is kept, but a waiting appended job is overwritten by the newer
        // one.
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
        // Overwrites any waiting list request.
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
            // Wakes for a day job, a list job or a stop.
            m_cv.wait(lock, [this] { return m_day || m_list || m_worker.stopRequested(); });
            // Stop is tested first, so jobs still waiting at destruction are dropped without a
            // callback.
            if (m_worker.stopRequested())
                return;
            // The day the operator chose comes before the list.
            if (m_day)
                std::swap(day, m_day);
            else
                std::swap(list, m_list);
        }
        if (day) {
            std::shared_ptr<LoadedDay> loaded;
            try {
                // The `::` is needed because the member DayLoader::loadAppended hides the free
                // function inside this class.
                loaded = std::make_shared<LoadedDay>(
                    day->appended ? ::loadAppended(day->path, day->date, day->known)
                                  : m_readDay(day->path));
            } catch (const std::bad_alloc&) {
                // bad_alloc is caught before std::exception, which it derives from; the other
                // order would report it as Failed.
                loaded = failedLoad(day->path, LoadedDay::Status::NoMemory, {});
            } catch (const std::exception& e) {
                loaded = failedLoad(day->path, LoadedDay::Status::Failed, e.what());
            }
            // Callbacks run outside the lock, so new requests can arrive while a result is being
            // handed over.
            if (m_done)
                m_done(day->ticket, std::move(loaded));
        } else if (list) {
            // The folder is read outside the lock, like a day load.
            auto scan = std::make_shared<DayFolderScan>(DayFileList::scan(list->folder));
            if (m_listed)
                m_listed(list->ticket, std::move(scan));
        }
    }
}
