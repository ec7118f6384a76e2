#pragma once
// The recorder: a worker thread that lives as long as the main window and,
// while recording is switched on, samples the live state into today's day
// file at the configured interval.
//
// RecorderShared is what the recorder shares with the windows (the control
// word, the busy flag, the options copy, the live values); the database
// window renders it and sets the control bits. Recorder runs the loop on its
// own thread with every collaborator injected.

#include "database/database_options.h"
#include "database/day_file.h"
#include "foundation/folder_lock.h"
#include "foundation/worker_thread.h"
#include "station/live_state.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

class Clock;
class CLanguage;
class ProfileStore;
class Prompter;

// Bits of recordControl.
namespace record_control {
constexpr uint32_t kRecord = 1;
constexpr uint32_t kPause = 2;
constexpr uint32_t kQuit = 4;
} // namespace record_control

// Which of the record, pause and stop buttons are enabled for a control word.
struct RecordButtons
{
    bool record = false;
    bool pause = false;
    bool stop = false;

    bool operator==(const RecordButtons&) const = default;
};
RecordButtons recordButtonsFor(uint32_t recordControl);

class RecorderShared
{
public:
    // Zeroes `liveValues`, which must outlive this object.
    explicit RecorderShared(LiveValues& liveValues);

    // Written by the buttons, the main window's close and the recorder.
    std::atomic<uint32_t> recordControl{0};
    // 1 while the recorder is in its recording branch.
    std::atomic<int32_t> recorderBusy{0};
    // The poll thread stores into it, the recorder copies it per record.
    LiveValues& liveValues;

    // The name of the day file open for recording, empty while none is.
    // The recorder sets it; any thread reads it.
    QString recordingFile() const;
    void setRecordingFile(const QString& name);

    // The in-memory options the database window edits and the recorder reads
    // before every 100 ms round of its wait.
    DatabaseOptions options() const;
    void setOptions(const DatabaseOptions& options);
    uint32_t interval() const;

    // The database window's record buttons: record sets bit 0, pause toggles
    // bit 1, stop clears bit 0. Each is one atomic change, so a button never
    // undoes a bit the recorder or the closing main window set meanwhile.
    void pressRecord();
    void pressPause();
    void pressStop();

    // UpdateRecordButtons tells the window to set its record buttons from
    // recordControl (recordButtonsFor). It is called from the recorder
    // thread: the listener must hand the work to the GUI thread.
    void setRecordButtonsListener(std::function<void()> listener);
    void UpdateRecordButtons();

private:
    mutable std::mutex m_mutex;
    DatabaseOptions m_options;
    QString m_recordingFile;
    std::function<void()> m_recordButtonsListener;
};

// Whoever wants to hear of every record stored (the telemetry sends them on).
class RecordObserver
{
public:
    virtual ~RecordObserver() = default;
    // Record `index` of the day file of `date` has reached the disk. Called
    // on the recorder thread; must not block.
    virtual void recordStored(const DayDate& date, uint64_t index) = 0;
};

class Recorder
{
public:
    // The step lengths of the loop, in milliseconds of `clock`.
    static constexpr uint32_t kIdleStepMs = 10;
    static constexpr uint32_t kWaitRoundMs = 100;

    // `dbFolder` is the folder of the day files. Every reference must outlive
    // the recorder; the destructor ends a thread still running.
    Recorder(RecorderShared& shared, Clock& clock, Prompter& prompter, ProfileStore& profile,
             const CLanguage& language, QString dbFolder, const LinkValues& link,
             const AlarmFlags& alarms,
             DayFileWriter::Durability durability = DayFileWriter::Durability::FlushEachRecord);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // 1 while the recorder thread runs.
    std::atomic<int32_t> recorderRunning{0};

    // The thread's body: recorderRunning 1, RecordLoop, then recordControl,
    // recorderBusy and recorderRunning back to 0.
    void RecorderThreadProc();
    // loadOptions, then passes while recorderRunning is 1 and no quit came.
    void RecordLoop();

    // Reads the options from the profile into the shared copy; auto-record
    // exactly 1 switches recording on.
    void loadOptions();
    // One turn of the loop, with its waits on the clock. False when the loop
    // is to end (quit); the day file is closed then.
    bool runPass();

    QString dayFilePath(const DayDate& date) const;
    // State of the loop, for the thread that runs it.
    bool hasOpenFile() const { return m_file.isOpen(); }
    uint64_t nextIndex() const { return m_file.nextIndex(); }

    // Starting the thread. The launcher creates it (throwing when the system
    // refuses, as std::thread does); tests replace it to make the creation
    // fail or the thread late.
    using ThreadLauncher = WorkerThread::Launcher;
    void setThreadLauncher(ThreadLauncher launcher) { m_worker.setLauncher(std::move(launcher)); }
    // Creates the thread unless one was created and has not yet started.
    bool launchThread();
    // True once the thread created last has set recorderRunning, waiting up
    // to `timeout` for it.
    bool waitUntilStarted(std::chrono::milliseconds timeout);
    // How much longer a thread that exists but has not been scheduled yet
    // is waited for before the start counts as failed.
    std::chrono::milliseconds createdGrace() const;
    // Waits for the thread to end; ask it with recordControl first.
    void joinThread();

    RecorderShared& shared() { return m_shared; }

    // Set while the thread does not run, or before recording starts; null
    // for nobody. The observer must outlive the recorder or be unset first.
    void setRecordObserver(RecordObserver* observer) { m_observer.store(observer); }

    // The lock file that lets only one program at a time record into a
    // folder of day files.
    static QString recordingLockName();

private:
    bool openDayFile();
    // Takes the folder for this recorder; false, recording switched off and
    // the operator told, when another program records there.
    bool holdFolder();
    bool keepUnattended(const QString& path);
    bool offerRemoval(const QString& path);
    bool offerMoveAside(const QString& path);
    // The day file was replaced under the recorder (DayFileWriter::replaced).
    void keepBothAfterReplacement(const QString& path);
    // False when the record could not be written (recording switched off).
    bool writeRecord(const QDateTime& now);
    // 1 when the live values were read from an answering device.
    uint8_t linkFlag() const;
    // Whether a record is due at `now`: the first one, or the schedule's
    // second has come, and never a second time in one second.
    bool isDue(const QDateTime& now) const;
    // The time of the record after one written at `last`: the next second
    // that is a multiple of the interval, counted from midnight; midnight
    // itself when none is left in the day.
    QDateTime nextDue(const QDateTime& last) const;
    // Waits in rounds of at most 100 ms until the next record is due,
    // leaving early when recording is switched off.
    void waitUntilDue();
    void idleStep();
    void switchOff();
    // Tells RecorderShared which day file is open now, when that changed.
    void publishOpenFile();
    void tellFileError(unsigned textId, const QString& path, int error);

    RecorderShared& m_shared;
    Clock& m_clock;
    Prompter& m_prompter;
    ProfileStore& m_profile;
    const CLanguage& m_language;
    const QString m_folder;
    const LinkValues& m_link;
    const AlarmFlags& m_alarms;
    DayFileWriter m_file;
    // Held while recording is on.
    FolderLock m_folderLock;
    std::atomic<RecordObserver*> m_observer{nullptr};
    // When the last record was taken (invalid before the first).
    QDateTime m_lastWritten;
    QString m_publishedFile;

    // Last: the thread ends before anything it uses goes away.
    WorkerThread m_worker;
};

// The main window's start of the recorder thread: while recorderRunning is 0,
// create the thread and wait up to `wait` for it; when it has not started,
// ask whether to try again (text 58). True when the thread runs, false when
// the operator gave up (the window then disables its database button).
bool StartRecorderThread(Recorder& recorder, Prompter& prompter, const CLanguage& language,
                         std::chrono::milliseconds wait = std::chrono::milliseconds(100));

// The main window's stop: recordControl := quit, then the thread is joined;
// it clears recorderRunning and recorderBusy as it ends. A question the
// recorder may be asking must be answered by then without the caller's
// event loop: give it a prompter that the stop interrupts.
void StopRecorderThread(Recorder& recorder);
