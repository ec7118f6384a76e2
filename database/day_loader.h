#pragma once
// LoadDayFile's reading and decoding, and a worker that does it off the GUI
// thread so the window stays responsive while a day of records is read. A
// file the recorder is appending to is read up to its last whole record.

#include "database/day_file.h"
#include "foundation/worker_thread.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct LoadedDay
{
    enum class Status {
        Ok,
        OpenFailed, // nothing is shown
        Invalid,    // too short or failing the header check: the operator is warned
        ReadFailed, // nothing is shown
    };
    Status status = Status::OpenFailed;
    QString path;
    std::vector<_tagSTRUCT_DATA> records;
};

// Reads every whole record of the file at `path`, in file order.
LoadedDay loadDayFile(const QString& path);

class DayLoader
{
public:
    // Called on the worker thread with each finished load; `ticket` is the
    // number load() returned for it.
    using Done = std::function<void(uint64_t ticket, std::shared_ptr<const LoadedDay>)>;

    explicit DayLoader(Done done);
    ~DayLoader();
    DayLoader(const DayLoader&) = delete;
    DayLoader& operator=(const DayLoader&) = delete;

    // Asks for `path` to be loaded. A request made while another is waiting
    // replaces it: only the newest choice is worth reading. Returns the
    // request's ticket; 0 when the worker could not be started.
    uint64_t load(const QString& path);

private:
    void run();

    Done m_done;
    WorkerThread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<QString> m_pending;
    uint64_t m_ticket = 0;
    bool m_started = false;
};
