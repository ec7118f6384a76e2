#pragma once
// The result of "Compare with device": one row per parameter whose device
// value differs from the editor's, with a check box "keep the device's
// value". Unticked rows keep the editor's value, marked for writing.

#include "params/param_editor_model.h"

#include <QDialog>

class QTableWidget;

class CompareDialog final : public QDialog
{
    Q_OBJECT
public:
    CompareDialog(const ParameterEditorModel& model, const std::vector<Difference>& diffs,
                  QWidget* parent = nullptr);
    std::vector<bool> keepDevice() const;
    QTableWidget* table() const { return m_table; }

private:
    QTableWidget* m_table;
};
