#pragma once
// The record panel of the database window: the record, pause and stop
// buttons, auto-record at start, the recording interval and Save. The
// buttons set the bits of the recorder's control word; Save is the window's
// (the series colours are saved with the options).

#include "database/database_options.h"

#include <QObject>
#include <cstdint>

class CIconButton;
class CLanguage;
class Prompter;
class QCheckBox;
class QLineEdit;
class QPushButton;
class RecorderShared;

namespace database_window_layout {
class Placer;
}

class RecordPanel : public QObject
{
    Q_OBJECT
public:
    // After Record the list is refreshed later than after Pause or Stop:
    // the recorder creates today's file meanwhile.
    static constexpr int kRecordListDelayMs = 5000;
    static constexpr int kListDelayMs = 1000;

    RecordPanel(const CLanguage& language, Prompter& prompter, RecorderShared& recorder,
                uint32_t buttonBackground, const database_window_layout::Placer& placer,
                QObject* parent = nullptr);

    // The interval and auto-record of `options` into the controls.
    void applyOptions(const DatabaseOptions& options);
    // False, and the operator told once, when the interval field holds no
    // number (it was emptied): the field shows the last interval again.
    bool checkInterval();
    uint32_t interval() const { return m_interval; }
    bool autoRecord() const;
    void setSaveEnabled(bool enabled);

    // Sets the record, pause and stop buttons from the control word.
    void UpdateRecordButtons();

signals:
    // A record button was pressed: the day-file list should be read again
    // after `delayMs`.
    void recordingChanged(int delayMs);
    void saveClicked();

private:
    void OnIntervalEdited(const QString& text);
    void OnRecord();
    void OnPause();
    void OnStop();

    const CLanguage& m_language;
    Prompter& m_prompter;
    RecorderShared& m_recorder;
    uint32_t m_interval = 1;
    CIconButton* m_recordButton = nullptr;
    CIconButton* m_pauseButton = nullptr;
    CIconButton* m_stopButton = nullptr;
    QCheckBox* m_autoRecord = nullptr;
    QLineEdit* m_intervalEdit = nullptr;
    QPushButton* m_save = nullptr;
};
