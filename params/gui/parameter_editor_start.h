#pragma once
// The start of the parameter editor (the main window's button 1038): at most
// one editor; a second click brings the open one forward (restoring it when
// minimised). With a device connected the editor opens online with the
// device's firmware version; without one the engineer first names a version
// in CFirmwareDlg and the editor opens offline. When the editor's thread
// cannot start, text 59 is shown and no editor opens.
//
// The version dialog and the editor are windows of their own above the main
// window, never modal to it: the main window stays usable meanwhile. The
// start builds the editor's session, starts its worker and hands it to the
// editor window.
//
// The main window calls OnParameters() with the connection state of that
// moment; nothing else is needed from it.

#include "foundation/prompter.h"
#include "params/gui/param_editor_window.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ParameterEditorStart final : public QObject
{
    Q_OBJECT
public:
    // `owner` is the main window: the editor is a window of its own above it.
    // The owner keeps this object (it is not a child of the owner) and
    // destroys it before its own children go, which closes the editor.
    ParameterEditorStart(const ParameterEditorServices& services, QWidget* owner,
                         ParameterEditorOptions options = {});
    ~ParameterEditorStart() override;

    // Button 1038. `pollRunning` and `firmwareVersion` as the connection
    // manager holds them at this moment.
    void OnParameters(bool pollRunning, int firmwareVersion);

    // The open editor, or null.
    CSettDevDlg* editor() const { return m_editor; }
    bool editorOpen() const { return m_editor || m_choosing; }
    // Closes the editor (and the version dialog) without questions: the
    // main window is closing.
    void closeEditor();

    // How the offline version is chosen: shows the question and returns; the
    // choice (nothing for none) reaches `chosen` later, on this thread. The
    // default shows CFirmwareDlg, top-most above `owner` and modal to
    // nothing.
    using Chosen = std::function<void(std::optional<int> version)>;
    std::function<void(QWidget* owner, Chosen chosen)> chooseVersion;
    // Hears of each editor opened (its owner keeps its place on screen).
    std::function<void(CSettDevDlg* editor)> editorOpened;

private:
    void openEditor(int version, bool online);

    // The editor's boxes, its worker's included, stay above the editor.
    WindowPrompter m_prompter;
    ParameterEditorServices m_s;
    QWidget* m_owner;
    ParameterEditorOptions m_options;
    QPointer<CSettDevDlg> m_editor;
    QPointer<QWidget> m_versionDialog;
    bool m_choosing = false;
};
