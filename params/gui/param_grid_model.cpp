/*
 * Presents the editor model as a two-level tree for a QTreeView: top-level rows are groups and
 * their children are the group's items, in two columns for name and value. An index's internalId
 * is 0 for a group row and g+1 for an item of group g. itemIndex() and indexOfItem() convert
 * between tree positions and the model's flat item numbers through groupBegin and groupOf. data()
 * renders names, values, out-of-range marks, tooltips and colours. setData() passes edited text to
 * the item's OnUpdateValue, and flags() with m_readOnly decides which value cells are editable.
 */
#include "params/gui/param_grid_model.h"

#include "foundation/language.h"
#include "params/param_texts.h"

#include <QFont>

ParamGridModel::ParamGridModel(ParameterEditorModel& model, Prompter& prompter, QObject* parent)
    : QAbstractItemModel(parent), m_model(model), m_prompter(prompter)
{
}

int ParamGridModel::itemIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return -1;
    // For example, internalId 3 and row 4 give item groupBegin(2) + 4.
    return m_model.groupBegin(int(index.internalId()) - 1) + index.row();
}

QModelIndex ParamGridModel::indexOfItem(int item, int column) const
{
    const int g = m_model.groupOf(item);
    if (g < 0)
        return {};
    // The inverse of itemIndex. An item that belongs to no group gets an invalid index.
    return createIndex(item - m_model.groupBegin(g), column, quintptr(g + 1));
}

void ParamGridModel::refresh()
{
    // Only item rows are reported as changed, each group as one block over both columns. Groups
    // without items are skipped.
    for (int g = 0; g < m_model.groupCount(); ++g) {
        const QModelIndex parent = index(g, 0);
        const int rows = rowCount(parent);
        if (rows > 0)
            emit dataChanged(index(0, 0, parent), index(rows - 1, 1, parent));
    }
}

void ParamGridModel::refreshItem(int item)
{
    emit dataChanged(indexOfItem(item, kNameColumn), indexOfItem(item, kValueColumn));
}

QModelIndex ParamGridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column > 1 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_model.groupCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Items have no children, and rows past the group's end are refused.
    if (parent.internalId() != 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex ParamGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int ParamGridModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_model.groupCount();
    // Only column 0 of a group row has children, and their count is the group's span in the model.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return m_model.groupEnd(parent.row()) - m_model.groupBegin(parent.row());
}

int ParamGridModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ParamGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int i = itemIndex(index);
    if (i < 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // A group's caption appears in the name column only. The value column of a group row
            // stays empty.
            return index.column() == kNameColumn ? m_model.groupCaption(index.row()) : QString();
        case Qt::BackgroundRole:
            return kGroupBackground;
        case Qt::ForegroundRole:
            return kGroupText;
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    const CValueMinMaxSubProp& it = m_model.item(i);
    const CLanguage& l = m_model.language();
    const bool value = index.column() == kValueColumn;
    switch (role) {
    case Qt::DisplayRole:
        // Only the displayed value carries the out-of-range mark. The edit role gives the bare
        // value, so an editor starts without it.
        if (value && !it.inRange())
            return it.FormatProperty() + QStringLiteral("   [ ") +
                   l.text(param_text::kOutOfRangeMark) + QStringLiteral(" ]");
        return value ? it.FormatProperty() : it.name();
    case Qt::EditRole:
        return value ? it.FormatProperty() : it.name();
    case Qt::ToolTipRole:
        return it.inRange()
                   ? it.rangeLine()
                   : l.text(param_text::kOutOfRangeMark) + QStringLiteral(": ") + it.rangeLine();
    case Qt::AccessibleTextRole: {
        if (!value)
            return it.name();
        QString t = it.FormatProperty();
        if (!it.inRange())
            t += QStringLiteral(", ") + l.text(param_text::kOutOfRangeMark);
        if (it.IsChanged())
            t += QStringLiteral(", ") + l.text(param_text::kPrintChanged);
        return t;
    }
    case Qt::AccessibleDescriptionRole:
        return it.rangeLine();
    case Qt::FontRole:
        if (value && it.IsChanged()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (!it.isEnabled())
            return kDisabled;
        if (value && it.IsChanged())
            return kChanged;
        return kText;
    case Qt::BackgroundRole:
        if (value && !it.inRange())
            return kOutOfRange;
        return kBackground;
    default:
        return {};
    }
}

bool ParamGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int i = itemIndex(index);
    if (role != Qt::EditRole || i < 0 || index.column() != kValueColumn || m_readOnly)
        return false;
    CValueMinMaxSubProp& it = m_model.item(i);
    if (!it.isEnabled())
        return false;
    // The item checks the text and may ask through the prompter. Only Accepted refreshes the row
    // here. Any result but Rejected reports the edit as handled.
    const auto r = it.OnUpdateValue(value.toString(), m_prompter);
    if (r == CValueMinMaxSubProp::Update::Accepted)
        refreshItem(i);
    return r != CValueMinMaxSubProp::Update::Rejected;
}

Qt::ItemFlags ParamGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int i = itemIndex(index);
    if (i < 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A disabled item is selectable but not enabled, so it is greyed and never editable.
    if (!m_model.item(i).isEnabled())
        return Qt::ItemIsSelectable; // greyed: not enabled, but still readable
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // While read-only (set during device jobs) no value cell is editable, as setData also refuses.
    if (index.column() == kValueColumn && !m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}
