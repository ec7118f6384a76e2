#pragma once
// LoadDayFile's reading and decoding, and a worker that does it off the GUI
// thread so the window stays responsive while a day of records is read. A
// file the recorder is appending to is read up to its last whole record;
// what it gains later is read on its own (loadAppended). The same worker
// reads the folder for the list of day files. A job that fails, even for
// want of memory, ends as a failed job and the worker goes on with the next.

#include "database/day_file.h"
#include "database/day_file_list.h"
#include "foundation/worker_thread.h"

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct LoadedDay
{
    enum class Status {
        Ok,
        OpenFailed, // nothing is shown
        Invalid,    // too short or failing the header check: the operator is warned
        ReadFailed, // nothing is shown
        // The records did not fit in memory, or reading them failed in a
        // way no file error names (`failure`): the operator is told.
        NoMemory,
        Failed,
        // (appended records only) the file is no longer the one that was
        // loaded: another header, or fewer records than before
        Changed,
    };
    Status status = Status::OpenFailed;
    QString path;
    DayDate date;       // from the header
    uint64_t first = 0; // file index of records[0]: 0 for a whole day
    std::vector<_tagSTRUCT_DATA> records;
    // Whole records beyond what a day holds: not read, the operator is told.
    uint64_t ignored = 0;
    std::string failure; // Failed: what went wrong, English
};

// Reads every whole record of the file at `path`, in file order.
LoadedDay loadDayFile(const QString& path);
// Reads the records of `path` from index `known` on: what the recorder
// appended since the file was read with `known` records and header date
// `date`. Changed when the file holds another day or fewer records.
LoadedDay loadAppended(const QString& path, const DayDate& date, uint64_t known);

class DayLoader
{
public:
    // Called on the worker thread with each finished job; `ticket` is the
    // number the request returned for it.
    using Done = std::function<void(uint64_t ticket, std::shared_ptr<LoadedDay>)>;
    using Listed = std::function<void(uint64_t ticket, std::shared_ptr<DayFolderScan>)>;

    // How a whole day is read: loadDayFile; tests make it fail.
    using ReadDay = std::function<LoadedDay(const QString& path)>;

    explicit DayLoader(Done done, Listed listed = {}, ReadDay readDay = {});
    ~DayLoader();
    DayLoader(const DayLoader&) = delete;
    DayLoader& operator=(const DayLoader&) = delete;

    // Asks for `path` to be loaded. A request made while another is waiting
    // replaces it: only the newest choice is worth reading. Returns the
    // request's ticket; 0 when the worker could not be started.
    uint64_t load(const QString& path);
    // Asks for the records appended to a loaded day. A whole load that is
    // waiting is not replaced by it (0 is returned then).
    uint64_t loadAppended(const QString& path, const DayDate& date, uint64_t known);
    // Asks for the folder to be read for the list of day files; a newer
    // request replaces a waiting one.
    uint64_t list(const QString& folder);

private:
    struct DayJob
    {
        QString path;
        bool appended = false;
        DayDate date;
        uint64_t known = 0;
        uint64_t ticket = 0;
    };
    struct ListJob
    {
        QString folder;
        uint64_t ticket = 0;
    };
    bool ensureStarted();
    void run();

    Done m_done;
    Listed m_listed;
    ReadDay m_readDay;
    WorkerThread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::optional<DayJob> m_day;
    std::optional<ListJob> m_list;
    uint64_t m_ticket = 0;
    bool m_started = false;
};
