#include "database/gui/export_progress_dialog.h"

#include "database/export_text.h"
#include "foundation/language.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

ExportProgressDialog::ExportProgressDialog(const CLanguage& language, QWidget* parent)
    : WaitBox(parent, language.text(export_text::kProgressTitle), QString(),
              language.text(export_text::kCancel)),
      m_language(language)
{
    setObjectName(QStringLiteral("exportProgress"));
    findChild<QLabel*>(QStringLiteral("text"))->setObjectName(QStringLiteral("records"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setAccessibleName(language.text(export_text::kProgressAccessible));
    m_bar->setMinimumWidth(320);
    // Between the text line and Cancel.
    body()->insertWidget(1, m_bar);
    setProgress(0, 0);
}

void ExportProgressDialog::setProgress(quint64 done, quint64 total)
{
    setText(m_language.text(export_text::kProgressRecords).arg(done).arg(total));
    // The bar counts in per mille: a day has more records than an int-sized
    // bar needs, and this keeps it exact at both ends.
    m_bar->setRange(0, 1000);
    m_bar->setValue(total == 0 ? 0 : int(done * 1000 / total));
    m_bar->setAccessibleDescription(text());
}
