#pragma once
// The main window's "HLC-20 event log" (button 1037): asks where to save the
// report, shows the wait box while the event log is read on a worker (the
// window keeps repainting and the poll cycle keeps going; Cancel stops the
// reading), writes the page, tells the operator when that failed, and offers
// the viewer. When the worker cannot be started the operator is told so and
// nothing is read.

#include "foundation/worker_thread.h"
#include "station/alarm_row.h"

#include <QString>
#include <functional>
#include <vector>

class CLanguage;
class Clock;
class DeviceLink;
class Prompter;
class QWidget;
class FileChooser;
struct DeviceCatalogues;
struct _tagSTRUCT_SETTINGS;

struct AlarmLogServices
{
    const _tagSTRUCT_SETTINGS& settings; // address, attempts, language: read at use
    DeviceLink& link;
    Clock& clock;
    const CLanguage& language;
    const DeviceCatalogues& catalogues;
    Prompter& prompter;
    FileChooser& chooser;
    std::function<int()> firmwareVersion;
    std::function<std::vector<AlarmRow>()> alarmRows; // the alarm list, top first
    // Shows the finished report; empty: the CHtmlDialog, modal.
    std::function<void(const QString& path)> view;
    // Called with the wait box once it is shown (tests take its picture).
    std::function<void(QWidget* waitBox)> onWaitShown;
    // How the reading worker starts (tests make it fail).
    WorkerThread::Options worker = {};
};

enum class AlarmLogOutcome { Cancelled, TemplateMissing, WriteFailed, Saved, Viewed, ThreadFailed };

// The whole command; the main window's OnAlarmLog calls it. Returns once the
// reading has started (or the command has ended before it); `finished`, when
// given, hears how it ended, on the GUI thread. A command whose owner window
// goes while it reads ends there, without a word.
void runAlarmLogReport(QWidget* owner, const AlarmLogServices& services,
                       std::function<void(AlarmLogOutcome)> finished = {});
