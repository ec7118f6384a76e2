#pragma once
// Opens files and web addresses in the desktop's program for them. Where the
// desktop has nothing to open them with (no xdg-open, no browser), the
// operator still gets something: help pages and other HTML files show in our
// own viewer window, and a web address is shown in a message so that it can
// be copied.

#include "foundation/file_opener.h"

#include <QPointer>
#include <functional>

class CLanguage;
class Prompter;
class QDialog;
class QTextBrowser;
class QWidget;

class DesktopFileOpener final : public FileOpener
{
public:
    // The desktop's own handler; true when it started something.
    using Desktop = std::function<bool(const QString& pathOrAddress)>;

    // `language` is read at the moment of use (the program knows it only
    // after start-up has read the profile).
    DesktopFileOpener(Prompter& prompter, std::function<const CLanguage*()> language,
                      Desktop desktop = {});
    ~DesktopFileOpener() override;

    bool open(const QString& path) override;
    // The window the help viewer stays above (the main window while it is
    // up); null: a window of its own.
    void setOwner(QWidget* owner) { m_owner = owner; }

    // The viewer window that shows HTML files the desktop could not open.
    QTextBrowser* viewer() const;

    static bool isWebAddress(const QString& path);

private:
    bool showInViewer(const QString& path);

    Prompter& m_prompter;
    std::function<const CLanguage*()> m_language;
    Desktop m_desktop;
    QPointer<QWidget> m_owner;
    QPointer<QDialog> m_viewerWindow;
    QTextBrowser* m_viewer = nullptr;
};
