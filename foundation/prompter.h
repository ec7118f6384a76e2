#pragma once
// Every message box of the program is a question put to a Prompter, so tests
// can answer it and check what the operator was told. The GUI implementation
// shows a QMessageBox on the GUI thread, also when a worker thread asks.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <stop_token>

enum class PromptIcon { None, Information, Warning, Error, Question };

enum class PromptButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    CancelTryContinue,
    SaveDiscardCancel
};

enum class PromptAnswer { Ok, Cancel, Yes, No, Retry, TryAgain, Continue, Save, Discard };

struct PromptRequest
{
    QString caption;
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    // Index of the default button within `buttons` (0 = first).
    int defaultButton = 0;
    // The buttons' texts in the order shown, from the string table, where
    // the toolkit's own names are not the ones the operator is to read
    // (Try Again, Continue, Discard). Empty: the toolkit's names.
    QStringList buttonTexts = {};
    // Boxes that may appear while other windows are busy stay on top.
    bool topMost = false;
    // False for boxes shown before any window exists (start-up checks).
    bool hasOwner = true;
    // The window the box speaks about, which it stays above; null: the
    // prompter's own owner (the main window).
    QPointer<QObject> window = {};
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const PromptRequest& request) = 0;
    // As ask(), for a worker that a stop may end while it waits for the
    // answer: once `stop` is requested the asker gets Cancel at once (a box
    // already on screen is taken away), so whoever stopped it can join the
    // worker without turning an event loop. A prompter that answers at once
    // keeps this default.
    virtual PromptAnswer ask(const PromptRequest& request, std::stop_token stop)
    {
        return stop.stop_requested() ? PromptAnswer::Cancel : ask(request);
    }
    // False when nobody can answer (no screen): a question then gets its
    // default answer unseen, so a caller about to risk data must not ask.
    virtual bool canAnswer() const { return true; }
};

// The answer of the request's default button: what Enter would give.
PromptAnswer defaultAnswer(const PromptRequest& request);

// The two boxes windows put most: a message with its OK button, and a
// question with Yes (the default) and No. Anything else sets the fields.
PromptRequest messageBox(const QString& caption, const QString& text, PromptIcon icon);
PromptRequest yesNoQuestion(const QString& caption, const QString& text, PromptIcon icon);
// The prompter of one window: puts the questions of `inner` above that
// window (a request that names a window of its own keeps it). A tool window
// hands it to everything that asks on its behalf, its workers included.
class WindowPrompter final : public Prompter
{
public:
    explicit WindowPrompter(Prompter& inner, QObject* window = nullptr)
        : m_inner(inner), m_window(window)
    {
    }
    void setWindow(QObject* window) { m_window = window; }
    PromptAnswer ask(const PromptRequest& request) override { return m_inner.ask(owned(request)); }
    PromptAnswer ask(const PromptRequest& request, std::stop_token stop) override
    {
        return m_inner.ask(owned(request), stop);
    }
    bool canAnswer() const override { return m_inner.canAnswer(); }

private:
    PromptRequest owned(PromptRequest request) const
    {
        if (!request.window)
            request.window = m_window;
        return request;
    }
    Prompter& m_inner;
    QPointer<QObject> m_window;
};
