#pragma once
// Every message box of the program is a question put to a Prompter, so tests
// can answer it and check what the operator was told. The GUI implementation
// shows a QMessageBox on the GUI thread, also when a worker thread asks.

#include <QString>
#include <stop_token>

enum class PromptIcon { None, Information, Warning, Error, Question };

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, CancelTryContinue };

enum class PromptAnswer { Ok, Cancel, Yes, No, Retry, TryAgain, Continue };

struct PromptRequest
{
    QString caption;
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
    // Index of the default button within `buttons` (0 = first).
    int defaultButton = 0;
    // Boxes that may appear while other windows are busy stay on top.
    bool topMost = false;
    // False for boxes shown before any window exists (start-up checks).
    bool hasOwner = true;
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
