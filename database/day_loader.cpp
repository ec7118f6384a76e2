#include "database/day_loader.h"

LoadedDay loadDayFile(const QString& path)
{
    LoadedDay day;
    day.path = path;
    DayFileReader reader;
    switch (reader.open(path)) {
    case DayFileReader::Status::Ok:
        break;
    case DayFileReader::Status::OpenFailed:
        day.status = LoadedDay::Status::OpenFailed;
        return day;
    case DayFileReader::Status::TooShort:
    case DayFileReader::Status::BadMagic:
    case DayFileReader::Status::WrongVersion:
        day.status = LoadedDay::Status::Invalid;
        return day;
    case DayFileReader::Status::ReadFailed:
        day.status = LoadedDay::Status::ReadFailed;
        return day;
    }
    day.status =
        reader.readAll(day.records) ? LoadedDay::Status::Ok : LoadedDay::Status::ReadFailed;
    return day;
}

DayLoader::DayLoader(Done done) : m_done(std::move(done)) {}

DayLoader::~DayLoader()
{
    m_worker.requestStop();
    {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }
    m_worker.join();
}

uint64_t DayLoader::load(const QString& path)
{
    uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        m_pending = path;
        ticket = ++m_ticket;
        m_cv.notify_all();
    }
    if (!m_started) {
        m_started = m_worker.start([this] { run(); });
        if (!m_started)
            return 0;
    }
    return ticket;
}

void DayLoader::run()
{
    for (;;) {
        QString path;
        uint64_t ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_pending.has_value() || m_worker.stopRequested(); });
            if (m_worker.stopRequested())
                return;
            path = *m_pending;
            m_pending.reset();
            ticket = m_ticket;
        }
        auto day = std::make_shared<const LoadedDay>(loadDayFile(path));
        if (m_done)
            m_done(ticket, std::move(day));
    }
}
