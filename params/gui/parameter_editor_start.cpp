/*
 * Opens at most one parameter editor window and brings an open one forward on later calls.
 * OnParameters picks the path: an existing editor is raised, a pending version choice is left
 * alone, a running poll opens the editor online with the given firmware version, and otherwise
 * chooseVersion asks for a version and the editor opens offline with it. m_choosing and the
 * QPointer members tie the asynchronous choice and both windows' lifetimes to this object.
 */
#include "params/gui/parameter_editor_start.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "params/gui/firmware_window.h"
#include "params/gui/param_editor_window.h"
#include "params/param_texts.h"

ParameterEditorStart::ParameterEditorStart(const ParameterEditorServices& services, QWidget* owner,
                                           ParameterEditorOptions options)
    : m_prompter(services.prompter), m_s{services.settings, services.language, services.link,
                                         m_prompter,        services.clock,    services.dialogs},
      m_owner(owner), m_options(std::move(options))
{
    // The default chooser deletes its dialog once it finishes, and passes the dialog's version
    // only when it was accepted, otherwise nothing.
    chooseVersion = [this](QWidget* parent, Chosen chosen) {
        auto* dlg = new CFirmwareDlg(m_s.language, parent);
        m_versionDialog = dlg;
        connect(dlg, &QDialog::finished, dlg, [dlg, chosen](int result) {
            dlg->deleteLater();
            chosen(result == QDialog::Accepted ? std::optional<int>(dlg->m_nVersion)
                                               : std::nullopt);
        });
        dlg->show();
    };
}

ParameterEditorStart::~ParameterEditorStart()
{
    closeEditor();
}

void ParameterEditorStart::closeEditor()
{
    // Cleared first so that a choice still delivered after this is dropped by the callback in
    // OnParameters.
    m_choosing = false;
    delete m_versionDialog.data();
    delete m_editor.data();
}

void ParameterEditorStart::OnParameters(bool pollRunning, int firmwareVersion)
{
    if (m_editor) {
        // Clears only the minimised bit and keeps the rest of the window state.
        m_editor->setWindowState((m_editor->windowState() & ~Qt::WindowMinimized) |
                                 Qt::WindowActive);
        m_editor->showNormal();
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    if (m_choosing)
        return; // the version dialog is up: there is no editor to bring forward yet
    if (pollRunning) {
        openEditor(firmwareVersion, true);
        return;
    }
    m_choosing = true;
    // The guard drops the answer when this object has gone or closeEditor has cancelled the choice
    // in the meantime.
    chooseVersion(m_owner,
                  [this, guard = QPointer<ParameterEditorStart>(this)](std::optional<int> version) {
                      if (!guard || !m_choosing)
                          return;
                      m_choosing = false;
                      if (version)
                          openEditor(*version, false);
                  });
}

void ParameterEditorStart::openEditor(int version, bool online)
{
    auto session = std::make_unique<ParameterEditorSession>(m_s, version, online, m_options);
    // When the session cannot start, an error box is shown and m_editor stays null, so the next
    // call tries again.
    if (!session->start()) {
        PromptRequest r;
        r.caption = m_s.language.text(param_text::kError);
        r.text = m_s.language.text(param_text::kEditorNotStarted);
        r.icon = PromptIcon::Error;
        r.topMost = true;
        m_s.prompter.ask(r);
        return;
    }
    auto* editor = new CSettDevDlg(std::move(session), m_owner);
    // Closing the window deletes it and m_editor becomes null, so the next OnParameters opens a
    // fresh editor.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_editor = editor;
    // The prompter is pointed at the editor so that its boxes appear above it.
    m_prompter.setWindow(editor);
    if (editorOpened)
        editorOpened(editor);
    editor->show();
}
