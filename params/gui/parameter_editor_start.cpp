#include "params/gui/parameter_editor_start.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "params/gui/firmware_dlg.h"
#include "params/param_texts.h"

#include <QApplication>
#include <QFileDialog>

ParameterEditorStart::ParameterEditorStart(const ParameterEditorServices& services, QWidget* owner,
                                           ParameterEditorOptions options)
    : m_s(services), m_owner(owner), m_options(std::move(options))
{
    chooseVersion = [this](QWidget* parent) -> std::optional<int> {
        CFirmwareDlg dlg(m_s.language, parent);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.m_nVersion;
    };
}

ParameterEditorStart::~ParameterEditorStart()
{
    closeEditor();
}

void ParameterEditorStart::closeEditor()
{
    delete m_editor.data();
}

void ParameterEditorStart::OnParameters(bool pollRunning, int firmwareVersion)
{
    if (m_editor) {
        m_editor->setWindowState((m_editor->windowState() & ~Qt::WindowMinimized) |
                                 Qt::WindowActive);
        m_editor->showNormal();
        m_editor->raise();
        m_editor->activateWindow();
        return;
    }
    if (m_choosing)
        return; // the version dialog is up: there is no editor to bring forward yet
    int version = firmwareVersion;
    if (!pollRunning) {
        m_choosing = true;
        const std::optional<int> chosen = chooseVersion(m_owner);
        m_choosing = false;
        if (!chosen)
            return;
        version = *chosen;
    }
    auto* editor = new CSettDevDlg(m_s, version, pollRunning, m_options, m_owner);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (!editor->startWorker()) {
        delete editor;
        PromptRequest r;
        r.caption = m_s.language.text(param_text::kError);
        r.text = m_s.language.text(param_text::kEditorNotStarted);
        r.icon = PromptIcon::Error;
        r.topMost = true;
        m_s.prompter.ask(r);
        return;
    }
    m_editor = editor;
    editor->show();
}

QString QtParamFileDialogs::saveFile(const QString& proposedName, const QString& filter,
                                     const QString& defaultSuffix)
{
    QFileDialog d(m_owner ? m_owner : QApplication::activeWindow());
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(qtFileFilter(filter));
    d.setDefaultSuffix(defaultSuffix);
    d.selectFile(proposedName);
    d.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().front();
}

QString QtParamFileDialogs::openFile(const QString& filter, const QString& defaultSuffix)
{
    QFileDialog d(m_owner ? m_owner : QApplication::activeWindow());
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilter(qtFileFilter(filter));
    d.setDefaultSuffix(defaultSuffix);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().front();
}
