#include "database/gui/export_progress_dialog.h"

#include "database/export_text.h"
#include "foundation/language.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressDialog::ExportProgressDialog(const CLanguage& language, QWidget* parent)
    : QDialog(parent), m_language(language)
{
    setWindowTitle(language.text(export_text::kProgressTitle));
    setObjectName(QStringLiteral("exportProgress"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("records"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setAccessibleName(language.text(export_text::kProgressAccessible));
    m_bar->setMinimumWidth(320);
    m_cancel = new QPushButton(language.text(export_text::kCancel), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    connect(m_cancel, &QPushButton::clicked, this, &ExportProgressDialog::reject);
    setProgress(0, 0);
}

void ExportProgressDialog::setProgress(quint64 done, quint64 total)
{
    m_label->setText(m_language.text(export_text::kProgressRecords).arg(done).arg(total));
    // The bar counts in per mille: a day has more records than an int-sized
    // bar needs, and this keeps it exact at both ends.
    m_bar->setRange(0, 1000);
    m_bar->setValue(total == 0 ? 0 : int(done * 1000 / total));
    m_bar->setAccessibleDescription(m_label->text());
}

void ExportProgressDialog::finish()
{
    m_finished = true;
    accept();
}

void ExportProgressDialog::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    if (!m_cancelRequested) {
        m_cancelRequested = true;
        m_cancel->setEnabled(false);
        emit cancelClicked();
    }
}
