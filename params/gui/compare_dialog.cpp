/*
 * Builds a table with one row per Difference, showing the model item's name, the editor's value,
 * the device's value and a "keep the device's value" check box, plus Apply and Cancel buttons.
 * keepDevice() reads the check boxes back in row order. Rows are filled in the order of `diffs`,
 * so its vector lines up index by index with the list the constructor was given. The caller can
 * hand both straight to the session after the dialog is accepted.
 */
#include "params/gui/compare_dialog.h"

#include "foundation/language.h"
#include "params/param_texts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CompareDialog::CompareDialog(const ParameterEditorModel& model,
                             const std::vector<Difference>& diffs, QWidget* parent)
    : QDialog(parent)
{
    const CLanguage& l = model.language();
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(l.text(param_text::kCompareCaption));
    auto* box = new QVBoxLayout(this);
    auto* hint = new QLabel(l.text(param_text::kCompareHint), this);
    hint->setWordWrap(true);
    box->addWidget(hint);
    // One row per difference and four columns. Row i always shows diffs[i], which keepDevice()
    // relies on.
    m_table = new QTableWidget(int(diffs.size()), 4, this);
    m_table->setObjectName(QStringLiteral("differences"));
    m_table->setAccessibleName(l.text(param_text::kCompareCaption));
    m_table->setHorizontalHeaderLabels(
        {l.text(param_text::kCompareParameter), l.text(param_text::kCompareEditor),
         l.text(param_text::kCompareDevice), l.text(param_text::kCompareKeepDevice)});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < int(diffs.size()); ++row) {
        const Difference& d = diffs[size_t(row)];
        // The name and the enabled state come from the model's item at the difference's index, not
        // from the Difference itself.
        const CValueMinMaxSubProp& it = model.item(d.index);
        auto* name = new QTableWidgetItem(it.name());
        name->setToolTip(it.name());
        m_table->setItem(row, 0, name);
        m_table->setItem(row, 1, new QTableWidgetItem(QString::number(d.editorValue)));
        m_table->setItem(row, 2, new QTableWidgetItem(QString::number(d.deviceValue)));
        auto* keep = new QTableWidgetItem(l.text(param_text::kCompareKeepDevice));
        // An enabled parameter's box can be toggled by the user and starts unticked, so the
        // editor's value wins unless the user chooses otherwise.
        keep->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // A read-only parameter cannot be written: its device value is the truth.
        keep->setCheckState(it.isEnabled() ? Qt::Unchecked : Qt::Checked);
        // Without ItemIsEnabled the box is greyed and cannot be cleared, so a read-only parameter
        // stays Checked.
        if (!it.isEnabled())
            keep->setFlags(Qt::ItemIsUserCheckable);
        m_table->setItem(row, 3, keep);
    }
    // The values and the Keep column are always seen whole, in either
    // language; a long parameter name gives way (whole in its tooltip).
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->setTextElideMode(Qt::ElideMiddle);
    box->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(l.text(param_text::kCompareApply), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("apply"));
    buttons->addButton(l.text(param_text::kCompareCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    resize(640, 360);
}

// Yields one bool per row, true where the Keep box is ticked. An empty `diffs` gives an empty
// vector. Column 3 holds an item in every row because the constructor sets one for each row.
std::vector<bool> CompareDialog::keepDevice() const
{
    std::vector<bool> keep;
    for (int row = 0; row < m_table->rowCount(); ++row)
        keep.push_back(m_table->item(row, 3)->checkState() == Qt::Checked);
    return keep;
}
