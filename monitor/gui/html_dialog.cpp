/*
 * Builds the report viewer. The dialog is resizable and can be maximised. Its title is the
 * language's viewer title formatted with the file's native path, and a screen reader reads that
 * title for the browser too. The text browser fills the window edge to edge, loads the given local
 * file and passes external links on to the desktop.
 */
#include "monitor/gui/html_dialog.h"

#include "foundation/language.h"
#include "monitor/monitor_text.h"
#include "monitor/report_text.h"
#include "widgets/dialog_units.h"
#include "widgets/picture_catalog.h"

#include <QDir>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The viewer's size in dialog units.
constexpr int kWidthUnits = 420;
constexpr int kHeightUnits = 300;
} // namespace

CHtmlDialog::CHtmlDialog(QWidget* owner, const QString& path, const CLanguage& language)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("htmlDialog"));
    setWindowTitle(formatTableText(language.text(report_text::kViewerTitle),
                                   QDir::toNativeSeparators(path).toUtf8().constData()));
    setWindowIcon(pictures::windowIcon());
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setAccessibleName(windowTitle());
    m_view->setOpenExternalLinks(true);
    layout->addWidget(m_view);
    m_view->setSource(QUrl::fromLocalFile(path));
    // The size is measured from the dialog's own font, so the 420 by 300 unit window grows and
    // shrinks with the font.
    const DialogUnits units = DialogUnits::forFont(font());
    resize(units.x(kWidthUnits), units.y(kHeightUnits));
}
