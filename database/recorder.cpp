#include "database/recorder.h"

#include "database/database_text.h"
#include "database/day_file_list.h"
#include "foundation/clock.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/station_text.h"
#include "foundation/text_ids.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace record_control;

namespace {

DayDate dateOf(const QDateTime& t)
{
    const QDate d = t.date();
    return {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

DayTime timeOf(const QDateTime& t)
{
    const QTime c = t.time();
    return {uint16_t(c.hour()), uint16_t(c.minute()), uint16_t(c.second())};
}

// Boxes that may appear over any window stay on top. The recorder's own
// come from its worker thread and have no owner window.
PromptRequest textBox(PromptIcon icon, const QString& caption, const QString& text)
{
    PromptRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    r.topMost = true;
    r.hasOwner = false;
    return r;
}

PromptRequest errorBox(const CLanguage& language, const QString& text, PromptButtons buttons,
                       bool hasOwner = false)
{
    PromptRequest r = textBox(PromptIcon::Error, language.text(text_id::kErrorCaption), text);
    r.buttons = buttons;
    r.hasOwner = hasOwner;
    return r;
}

PromptRequest errorBox(const CLanguage& language, unsigned textId, PromptButtons buttons,
                       bool hasOwner = false)
{
    return errorBox(language, language.text(textId), buttons, hasOwner);
}

} // namespace

RecordButtons recordButtonsFor(uint32_t control)
{
    if (control & kPause)
        return {false, true, false};
    if (control & kRecord)
        return {false, true, true};
    return {true, false, false};
}

// ---------------------------------------------------------------------------

RecorderShared::RecorderShared(LiveValues& values) : liveValues(values)
{
    liveValues.zero();
}

DatabaseOptions RecorderShared::options() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

void RecorderShared::setOptions(const DatabaseOptions& options)
{
    std::lock_guard lock(m_mutex);
    m_options = options;
}

QString RecorderShared::recordingFile() const
{
    std::lock_guard lock(m_mutex);
    return m_recordingFile;
}

void RecorderShared::setRecordingFile(const QString& name)
{
    std::lock_guard lock(m_mutex);
    m_recordingFile = name;
}

uint32_t RecorderShared::interval() const
{
    std::lock_guard lock(m_mutex);
    return m_options.interval;
}

void RecorderShared::pressRecord()
{
    recordControl.fetch_or(kRecord);
}

void RecorderShared::pressPause()
{
    recordControl.fetch_xor(kPause);
}

void RecorderShared::pressStop()
{
    recordControl.fetch_and(~kRecord);
}

void RecorderShared::setRecordButtonsListener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_recordButtonsListener = std::move(listener);
}

void RecorderShared::UpdateRecordButtons()
{
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_recordButtonsListener;
    }
    if (listener)
        listener();
}

// ---------------------------------------------------------------------------

Recorder::Recorder(RecorderShared& shared, Clock& clock, Prompter& prompter, ProfileStore& profile,
                   const CLanguage& language, QString dbFolder, const LinkValues& link,
                   const AlarmFlags& alarms, DayFileWriter::Durability durability)
    : m_shared(shared), m_clock(clock), m_prompter(prompter), m_profile(profile),
      m_language(language), m_folder(std::move(dbFolder)), m_link(link), m_alarms(alarms),
      m_file(durability), m_folderLock(m_folder, recordingLockName())
{
}

QString Recorder::recordingLockName()
{
    return QStringLiteral("recording.lock");
}

Recorder::~Recorder()
{
    if (m_worker.hasThread()) {
        m_shared.recordControl.store(kQuit);
        m_worker.join();
    }
}

QString Recorder::dayFilePath(const DayDate& date) const
{
    return QDir(m_folder).filePath(day_file::fileName(date));
}

void Recorder::RecorderThreadProc()
{
    // Announced already when the worker started it; tests run it directly.
    recorderRunning.store(1);

    RecordLoop();

    m_shared.recordControl.store(0);
    m_shared.recorderBusy.store(0);
    recorderRunning.store(0);
}

void Recorder::RecordLoop()
{
    loadOptions();
    while (recorderRunning.load() == 1 && runPass())
        publishOpenFile();
    m_file.close();
    m_folderLock.release();
    publishOpenFile();
}

void Recorder::publishOpenFile()
{
    const QString name =
        m_file.isOpen() ? QFileInfo(dayFilePath(m_file.date())).fileName() : QString();
    if (name == m_publishedFile)
        return;
    m_publishedFile = name;
    m_shared.setRecordingFile(name);
}

void Recorder::loadOptions()
{
    const DatabaseOptions options = database_options::load(m_profile);
    m_shared.setOptions(options);
    // Or-ed in rather than stored: a quit that arrived before the thread got
    // here must survive, or the closing main window would wait for ever.
    if (options.autoRecord == 1)
        m_shared.recordControl.fetch_or(kRecord);
}

bool Recorder::runPass()
{
    const uint32_t control = m_shared.recordControl.load();
    if (control & kQuit) {
        m_file.close();
        m_folderLock.release();
        return false;
    }
    if (!(control & kRecord)) {
        m_file.close();
        m_folderLock.release();
        m_shared.recorderBusy.store(0);
        idleStep();
        return true;
    }

    m_shared.recorderBusy.store(1);
    if (!m_file.isOpen()) {
        if (holdFolder() && openDayFile())
            idleStep();
        return true;
    }

    // The date is compared before every record: the first sample after
    // midnight closes the old file without writing into it, and the next
    // pass starts the new day's file with a fresh sample.
    const QDateTime now = m_clock.localTime();
    if (dateOf(now) != m_file.date()) {
        m_file.close();
        idleStep();
        return true;
    }
    if (isDue(now) && !writeRecord(now))
        return true;
    waitUntilDue();
    idleStep();
    return true;
}

bool Recorder::openDayFile()
{
    // One reading of the clock names the file and dates its header, so the
    // two always agree even when the file is created at midnight.
    const DayDate today = dateOf(m_clock.localTime());
    const QString path = dayFilePath(today);
    switch (m_file.open(path, today)) {
    case DayFileWriter::OpenResult::Created:
    case DayFileWriter::OpenResult::Continued:
        return true;
    case DayFileWriter::OpenResult::OpenFailed:
        switchOff();
        tellFileError(file_error_text::kDayFileNotOpened, path, m_file.lastError());
        return false;
    case DayFileWriter::OpenResult::CreateFailed:
        switchOff();
        tellFileError(file_error_text::kDayFileNotCreated, path, m_file.lastError());
        return false;
    case DayFileWriter::OpenResult::NotContinuable:
        return m_prompter.canAnswer() ? offerMoveAside(path) : keepUnattended(path);
    case DayFileWriter::OpenResult::Unreadable:
        return m_prompter.canAnswer() ? offerRemoval(path) : keepUnattended(path);
    }
    return false;
}

bool Recorder::holdFolder()
{
    QString holder;
    int error = 0;
    if (m_folderLock.acquire(&holder, &error))
        return true;
    if (error != 0) {
        // No lock file can be made where the day files go (a missing
        // folder, no permission): nor can today's file, and the operator
        // is told so, with the reason.
        switchOff();
        tellFileError(file_error_text::kDayFileNotOpened, dayFilePath(dateOf(m_clock.localTime())),
                      error);
        return false;
    }
    switchOff();
    m_prompter.ask(errorBox(
        m_language,
        m_language.text(station_text::kRecordingElsewhere).arg(nativePath(m_folder), holder),
        PromptButtons::Ok));
    return false;
}

bool Recorder::keepUnattended(const QString& path)
{
    // A default answer must never cost recorded data: with nobody at the
    // screen nothing is moved or deleted, and recording stops with one line
    // saying why.
    switchOff();
    m_prompter.ask(
        textBox(PromptIcon::Error, {},
                m_language.text(file_error_text::kDayFileKeptUnattended).arg(nativePath(path))));
    return false;
}

bool Recorder::offerRemoval(const QString& path)
{
    switchOff();
    PromptRequest r = errorBox(m_language, text_id::kDayFileDamagedRemove, PromptButtons::YesNo);
    r.defaultButton = 1;
    // A file another program holds stays, and the operator is told.
    if (m_prompter.ask(r) == PromptAnswer::Yes && !day_file::remove(path))
        m_prompter.ask(errorBox(m_language,
                                fillIn(m_language.text(day_file_list_text::kCannotDelete),
                                       {QFileInfo(path).fileName()}),
                                PromptButtons::Ok));
    return false;
}

bool Recorder::offerMoveAside(const QString& path)
{
    // Records of another layout or day are still shown by every reader: the
    // file is renamed, never deleted, and recording goes on in a new file.
    const QString proposed = day_file::asideName(path);
    PromptRequest r = textBox(PromptIcon::Warning, m_language.text(text_id::kWarningCaption),
                              m_language.text(file_error_text::kDayFileOtherLayout)
                                  .arg(nativePath(path), QFileInfo(proposed).fileName()));
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1;
    if (proposed.isEmpty() || m_prompter.ask(r) != PromptAnswer::Yes) {
        switchOff();
        return false;
    }
    int error = 0;
    const QString moved = day_file::moveAside(path, error);
    if (moved.isEmpty()) {
        switchOff();
        tellFileError(file_error_text::kDayFileNotMoved, path, error);
        return false;
    }
    m_prompter.ask(textBox(PromptIcon::Information, m_language.text(text_id::kProgramCaption),
                           m_language.text(file_error_text::kDayFileMovedAside)
                               .arg(nativePath(path), nativePath(moved))));
    // Recording stays on: the next pass creates today's file afresh.
    return false;
}

void Recorder::keepBothAfterReplacement(const QString& path)
{
    // Another file took today's name while it was recorded. It is not
    // written into: it is renamed aside like any file that cannot be
    // continued, and today's records go on under today's name. A file
    // renamed onto the name left ours whole but nameless: it gets the name
    // back; one copied over ours overwrote it, so a new file starts.
    const QByteArray ours = m_file.ownBytes();
    m_file.close();
    int error = 0;
    const QString moved = day_file::moveAside(path, error);
    if (moved.isEmpty()) {
        switchOff();
        tellFileError(file_error_text::kDayFileNotMoved, path, error);
        return;
    }
    if (!ours.isEmpty() && !day_file::restore(path, ours, error)) {
        switchOff();
        tellFileError(file_error_text::kDayFileNotCreated, path, error);
        return;
    }
    // Recording stays on: the next pass continues or creates today's file.
    m_prompter.ask(textBox(PromptIcon::Warning, m_language.text(text_id::kWarningCaption),
                           m_language.text(file_error_text::kDayFileReplaced)
                               .arg(nativePath(path), nativePath(moved))));
}

bool Recorder::writeRecord(const QDateTime& now)
{
    std::array<bool, kAlarmCount> alarms{};
    for (int i = 0; i < kAlarmCount; ++i)
        alarms[size_t(i)] = m_alarms.isSet(i);
    const auto record =
        day_file::encodeRecord(linkFlag(), timeOf(now), alarms, m_shared.liveValues.snapshot());
    if (!m_file.append(record)) {
        const QString path = dayFilePath(m_file.date());
        if (m_file.replaced()) {
            keepBothAfterReplacement(path);
            return false;
        }
        // Disk full, file removed, device error: what was not written must
        // not look recorded. Recording stops and the operator is told why;
        // the records before stay valid.
        const int error = m_file.lastError();
        m_file.close();
        switchOff();
        tellFileError(file_error_text::kDayFileNotWritten, path, error);
        return false;
    }
    if (RecordObserver* observer = m_observer.load())
        observer->recordStored(m_file.date(), m_file.nextIndex() - 1);
    m_lastWritten = now;
    return true;
}

uint8_t Recorder::linkFlag() const
{
    // The values count as live only while the device answers and after one
    // full pass has read them all: right after a connect they are the zeros
    // the connection started from, and once requests go unanswered they are
    // old. Such records are stored as gaps.
    return m_link.pollRunning.load() == 1 && m_link.linkState.load() == LinkState::Exchanging &&
                   m_link.valuesRead.load() == 1
               ? 1
               : 0;
}

QDateTime Recorder::nextDue(const QDateTime& last) const
{
    // An interval of 0 (only a hand-edited profile holds one) is taken as
    // 1: records are never less than a second apart.
    const int64_t interval = std::max<uint32_t>(m_shared.interval(), 1);
    const int64_t second = last.time().msecsSinceStartOfDay() / 1000;
    const int64_t next = (second / interval + 1) * interval;
    if (next >= 86400)
        return QDateTime(last.date().addDays(1), QTime(0, 0));
    return QDateTime(last.date(), QTime::fromMSecsSinceStartOfDay(int(next * 1000)));
}

bool Recorder::isDue(const QDateTime& now) const
{
    if (!m_lastWritten.isValid())
        return true;
    // One record per second at most, whatever the clock does.
    if (now.toSecsSinceEpoch() == m_lastWritten.toSecsSinceEpoch())
        return false;
    // A clock set back starts the schedule again from where it is now.
    if (now < m_lastWritten)
        return true;
    // A late wake-up writes the second it is in; the schedule stays.
    return now >= nextDue(m_lastWritten);
}

void Recorder::waitUntilDue()
{
    // The record is due on the clock's second boundary, so records neither
    // drift against the clock nor skip a second for the time the writes
    // take. Rounds of at most 100 ms keep a stop responsive; the interval is
    // read again before each round, so a saved interval applies at once.
    while (m_shared.recordControl.load() & kRecord) {
        const QDateTime now = m_clock.localTime();
        if (!m_lastWritten.isValid() || now < m_lastWritten)
            return;
        const int64_t left = now.msecsTo(nextDue(m_lastWritten));
        if (left <= 0)
            return;
        m_clock.sleepMs(uint32_t(std::min<int64_t>(left, kWaitRoundMs)));
    }
}

void Recorder::idleStep()
{
    for (;;) {
        m_clock.sleepMs(kIdleStepMs);
        const uint32_t control = m_shared.recordControl.load();
        if (!(control & kPause) || (control & kQuit))
            return;
    }
}

void Recorder::switchOff()
{
    // Record and pause off; a quit that may have arrived meanwhile stays.
    m_shared.recordControl.fetch_and(kQuit);
    m_shared.recorderBusy.store(0);
    m_shared.UpdateRecordButtons();
}

void Recorder::tellFileError(unsigned textId, const QString& path, int error)
{
    m_prompter.ask(errorBox(m_language,
                            file_error::fileMessage(textId, nativePath(path), error, m_language),
                            PromptButtons::Ok));
}

// ---------------------------------------------------------------------------

bool Recorder::launchThread()
{
    return m_worker.launch([this] { RecorderThreadProc(); }, [this] { recorderRunning.store(1); });
}

bool Recorder::waitUntilStarted(std::chrono::milliseconds timeout)
{
    return m_worker.waitStarted(timeout);
}

std::chrono::milliseconds Recorder::createdGrace() const
{
    return m_worker.options().createdGrace;
}

void Recorder::joinThread()
{
    m_worker.join();
}

bool StartRecorderThread(Recorder& recorder, Prompter& prompter, const CLanguage& language,
                         std::chrono::milliseconds wait)
{
    while (recorder.recorderRunning.load() == 0) {
        if (recorder.launchThread()) {
            // A thread that was created but not yet scheduled on a busy
            // machine is late, not missing: only a thread that never
            // reports is worth the operator's question.
            if (recorder.waitUntilStarted(wait) ||
                recorder.waitUntilStarted(recorder.createdGrace()))
                return true;
        }
        if (prompter.ask(errorBox(language, text_id::kRecorderCannotStart, PromptButtons::YesNo,
                                  true)) != PromptAnswer::Yes)
            return false;
    }
    return true;
}

void StopRecorderThread(Recorder& recorder)
{
    recorder.shared().recordControl.store(kQuit);
    recorder.joinThread();
}
