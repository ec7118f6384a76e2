#pragma once
// The editor's grid as a Qt item model over ParameterEditorModel: the four
// groups at the top level, their parameters below, two columns (name,
// value). It adds only looks (the grid's colours, bold red for a changed
// value, grey for a disabled one, a warning colour for a value out of range)
// and forwards typed values to CValueMinMaxSubProp::OnUpdateValue.

#include "params/param_editor_model.h"

#include <QAbstractItemModel>
#include <QColor>

class Prompter;

class ParamGridModel final : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { kNameColumn = 0, kValueColumn = 1 };
    // The grid's own colours.
    static constexpr QColor kBackground{255, 245, 214};
    static constexpr QColor kText{3, 75, 155};
    static constexpr QColor kGroupBackground{157, 237, 137};
    static constexpr QColor kGroupText{29, 66, 18};
    static constexpr QColor kDescriptionBackground{227, 255, 234};
    static constexpr QColor kDescriptionText{3, 75, 155};
    static constexpr QColor kLines{64, 125, 237};
    static constexpr QColor kChanged{255, 0, 0};
    static constexpr QColor kDisabled{128, 128, 128};
    static constexpr QColor kOutOfRange{255, 200, 120};

    ParamGridModel(ParameterEditorModel& model, Prompter& prompter, QObject* parent = nullptr);

    ParameterEditorModel& editorModel() { return m_model; }
    // The model index (item index in ParameterEditorModel) of a grid row;
    // -1 for a group row.
    int itemIndex(const QModelIndex& index) const;
    QModelIndex indexOfItem(int item, int column = kValueColumn) const;
    // Every item may have changed: repaint all.
    void refresh();
    void refreshItem(int item);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    ParameterEditorModel& m_model;
    Prompter& m_prompter;
    bool m_readOnly = false;
};
