/*
 * Opens a path or web address through a replaceable desktop handler, QDesktopServices by default,
 * and falls back when that fails. A web address is then shown in a message. An existing HTML file
 * goes to a viewer window that is built on first use and reused after. Any other file gets a
 * message naming where it is. The language is fetched for each message, with a default CLanguage
 * while none is known yet.
 */
#include "foundation/gui/desktop_file_opener.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/text_ids.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize kViewerSize{720, 560};

bool openOnDesktop(const QString& path)
{
    // Only http and https addresses are passed as URLs; everything else becomes a local file URL,
    // so characters in its name are not read as URL syntax.
    const QUrl url = DesktopFileOpener::isWebAddress(path) ? QUrl(path) : QUrl::fromLocalFile(path);
    return QDesktopServices::openUrl(url);
}

} // namespace

DesktopFileOpener::DesktopFileOpener(Prompter& prompter, std::function<const CLanguage*()> language,
                                     Desktop desktop)
    : m_prompter(prompter), m_language(std::move(language)),
      m_desktop(desktop ? std::move(desktop) : Desktop(openOnDesktop))
{
}

DesktopFileOpener::~DesktopFileOpener()
{
    // The viewer window is deleted together with the opener even when it has an owner; the
    // QPointer is null if the owner already took it down.
    delete m_viewerWindow.data();
}

bool DesktopFileOpener::isWebAddress(const QString& path)
{
    // Web addresses go to the browser as they are; anything else is a file
    // path, whatever characters its name holds.
    const QUrl web(path, QUrl::StrictMode);
    return web.isValid() &&
           (web.scheme() == QLatin1String("http") || web.scheme() == QLatin1String("https"));
}

bool DesktopFileOpener::open(const QString& path)
{
    if (m_desktop(path))
        return true;
    if (isWebAddress(path)) {
        CLanguage fallback;
        const CLanguage& lang = (m_language && m_language()) ? *m_language() : fallback;
        PromptRequest r;
        r.caption = lang.text(text_id::kProgramCaption);
        r.text = lang.text(text_id::kNoBrowser).arg(path);
        r.icon = PromptIcon::Information;
        r.window = QApplication::activeWindow();
        m_prompter.ask(r);
        // Counts as handled: the operator saw the address and can copy it, unlike a file with no
        // program, which returns false.
        return true;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only an existing HTML file goes to the viewer; a missing one gets the no-program message
    // below.
    if ((suffix == QLatin1String("html") || suffix == QLatin1String("htm")) &&
        QFileInfo(path).isFile())
        return showInViewer(path);
    // A workbook with no program for it: the operator learns where it is
    // rather than nothing at all.
    CLanguage fallback;
    const CLanguage& lang = (m_language && m_language()) ? *m_language() : fallback;
    PromptRequest r;
    r.caption = lang.text(text_id::kProgramCaption);
    r.text = lang.text(text_id::kNoProgramForFile).arg(QDir::toNativeSeparators(path));
    r.icon = PromptIcon::Information;
    // Above the window whose question led here.
    r.window = QApplication::activeWindow();
    m_prompter.ask(r);
    return false;
}

bool DesktopFileOpener::showInViewer(const QString& path)
{
    if (!m_viewerWindow) {
        // A window of the main window: above it, modal to nothing, with
        // its own close box.
        m_viewerWindow = new QDialog(m_owner, Qt::Window | Qt::WindowCloseButtonHint |
                                                  Qt::WindowMinMaxButtonsHint);
        m_viewerWindow->setObjectName(QStringLiteral("htmlViewer"));
        // Closing only hides the window, so the same window and browser serve the next file.
        m_viewerWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        m_viewer = new QTextBrowser(m_viewerWindow);
        m_viewer->setObjectName(QStringLiteral("htmlViewerText"));
        m_viewer->setOpenExternalLinks(false);
        auto* layout = new QVBoxLayout(m_viewerWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_viewer);
        m_viewerWindow->resize(kViewerSize);
    }
    m_viewer->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // The page's own title names the window; a page without one is named after its file.
    m_viewerWindow->setWindowTitle(m_viewer->documentTitle().isEmpty() ? QFileInfo(path).fileName()
                                                                       : m_viewer->documentTitle());
    m_viewer->setAccessibleName(m_viewerWindow->windowTitle());
    m_viewerWindow->show();
    m_viewerWindow->raise();
    m_viewerWindow->activateWindow();
    return true;
}

QTextBrowser* DesktopFileOpener::viewer() const
{
    return m_viewerWindow ? m_viewer : nullptr;
}
