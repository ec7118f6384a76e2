#pragma once
// The parameter editor's session: its model, its worker and its device
// I/O, as PanelSession is the main window's. The editor window renders the
// model and forwards the buttons here; every device job runs on the
// session's worker, its reports come back to the owner's thread (the GUI
// thread) through its event loop, and the session shows the messages that
// end them.
//
// One stop ends everything: a question the worker is asking is answered
// Cancel by it, the job ends at its next register, and the worker is joined
// without an event loop turning.
//
// Threads: every member function runs on the owner's thread.

#include "foundation/interruptible_prompter.h"
#include "foundation/owner_post.h"
#include "params/param_editor_model.h"
#include "params/param_io.h"
#include "params/param_worker.h"

#include <functional>
#include <optional>
#include <vector>

class FileChooser;

// What the editor works with; every reference outlives the session.
struct ParameterEditorServices
{
    const _tagSTRUCT_SETTINGS& settings; // read at the moment of use
    const CLanguage& language;
    DeviceLink& link;
    Prompter& prompter;
    Clock& clock;
    FileChooser& dialogs;
};

struct ParameterEditorOptions
{
    WorkerThread::Options worker;
    RestartTiming restart;
    // The automatic read after opening online waits this long after the
    // window is shown.
    int autoReadDelayMs = 100;
    // How the worker's reports reach the owner's thread (tests queue them).
    OwnerPost::Post post;
};

class ParameterEditorSession
{
public:
    // What the window hears, on the owner's thread.
    struct Listener
    {
        std::function<void(int position)> progress; // 0..100
        std::function<void(int index)> itemChanged; // -1: every item
        std::function<void(bool busy)> busyChanged;
        // A device job has ended and its message (if any) was shown.
        std::function<void()> jobEnded;
        // A comparison found these differences: the window lets the
        // operator choose, then calls applyComparison().
        std::function<void(const std::vector<Difference>&)> differences;
    };

    ParameterEditorSession(const ParameterEditorServices& services, int firmwareVersion,
                           bool online, ParameterEditorOptions options = {});
    // stop(), then everything goes.
    ~ParameterEditorSession();
    ParameterEditorSession(const ParameterEditorSession&) = delete;
    ParameterEditorSession& operator=(const ParameterEditorSession&) = delete;

    // Starts the worker; false when it cannot run (the editor is not opened).
    bool start();
    // The one stop: the question on screen is answered Cancel, the job ends
    // at its next register, the worker is joined; nothing more is reported.
    // Safe to call more than once.
    void stop();
    bool stopped() const { return m_stopped; }

    void setListener(Listener listener) { m_listener = std::move(listener); }

    const ParameterEditorServices& services() const { return m_s; }
    int firmwareVersion() const { return m_model.firmwareVersion(); }
    bool online() const { return m_online; }
    const ParameterEditorOptions& options() const { return m_options; }
    ParameterEditorModel& model() { return m_model; }
    // A device job runs (from its start until its end has been handled).
    bool busy() const { return m_busy; }

    // The device jobs. Each returns false when it did not start: the editor
    // is offline or busy, the operator declined, or (write) a value is out of
    // range (told). Their ends are told as the editor always told them.
    bool readAll();                  // ends with text 222
    bool writeAll(bool onlyChanged); // ends with text 221
    bool compare();                  // ends with "same" or the differences
    bool restart();                  // after its question; the wait ends with busy
    // The operator's choice after a comparison.
    void applyComparison(const std::vector<Difference>& diffs, const std::vector<bool>& keepDevice);

    // Local work: the question, then every item back to its factory default.
    bool resetToFactory();
    // Parameter files and the printout, through the editor's file dialogs.
    void saveFile();
    void loadFile();
    void printout();

    // Whether the window may close now: not while a job runs, and with
    // unsaved changes only when the operator agrees.
    bool confirmClose();

private:
    class Sink;
    // Runs `job` on the worker; `end` follows on the owner's thread unless
    // the session was stopped meanwhile.
    bool runJob(std::function<void(const std::atomic<bool>& stop)> job, std::function<void()> end);
    void setBusy(bool busy);
    void inform(unsigned textId);

    ParameterEditorServices m_s;
    ParameterEditorOptions m_options;
    bool m_online;
    ParameterEditorModel m_model;
    // The worker's questions; the stop answers them.
    InterruptiblePrompter m_prompter;
    ParameterIo m_io;
    Listener m_listener;
    bool m_busy = false;
    bool m_stopped = false;
    // Before the worker: destroyed after it has been joined.
    OwnerPost m_post;
    ParamWorker m_worker;
};
