/*
 * Builds the editor's flat list of items from the catalogue's groups, in catalogue order, and
 * applies the rules that act on that list. Every other member addresses an item by its flat index,
 * and m_groupBegin maps groups onto ranges of those indexes. Reads, writes and a comparison that
 * keeps the device value clear an item's changed mark; a factory reset and a comparison that keeps
 * the editor value set it.
 */
#include "params/param_editor_model.h"

#include "foundation/language.h"
#include "params/param_texts.h"

// m_groups is filled in the initializer list, before the loop walks it. Groups of 6, 7, 8 and 8
// entries give m_groupBegin {0, 6, 13, 21, 29}.
ParameterEditorModel::ParameterEditorModel(int firmwareVersion, const CLanguage& language)
    : m_firmwareVersion(firmwareVersion), m_language(language),
      m_groups(param_catalogue::build(firmwareVersion))
{
    for (const ParameterGroup& g : m_groups) {
        m_groupBegin.push_back(int(m_items.size()));
        for (const ParameterEntry& e : g.entries)
            m_items.push_back(std::make_unique<CValueMinMaxSubProp>(e, language));
    }
    // The closing entry lets groupEnd(g) read m_groupBegin[g + 1] for the last group as well.
    m_groupBegin.push_back(int(m_items.size()));
}

QString ParameterEditorModel::groupCaption(int g) const
{
    return m_language.text(group(g).captionId);
}

int ParameterEditorModel::groupOf(int index) const
{
    // The group ends ascend, so the first end above the index wins. Index 13 fails g = 1 (end 13)
    // and matches g = 2 (end 21). An index at or past itemCount() gives -1.
    for (int g = 0; g < groupCount(); ++g) {
        if (index < groupEnd(g))
            return g;
    }
    return -1;
}

int ParameterEditorModel::indexOfRegister(uint32_t reg) const
{
    // Linear search that returns the first item holding the register.
    for (int i = 0; i < itemCount(); ++i) {
        if (item(i).reg() == reg)
            return i;
    }
    return -1;
}

bool ParameterEditorModel::HasChangedParameters() const
{
    for (const auto& it : m_items) {
        if (it->IsChanged())
            return true;
    }
    return false;
}

int ParameterEditorModel::resetToFactory()
{
    int changed = 0;
    for (auto& it : m_items) {
        // Only items that move are marked; an item already at its factory value keeps whatever
        // mark it had.
        if (it->registerValue() != it->factoryDefault()) {
            it->setRegisterValue(it->factoryDefault());
            it->setChanged(true);
            ++changed;
        }
    }
    return changed;
}

std::vector<WriteJob> ParameterEditorModel::writeJobs(bool onlyChanged) const
{
    std::vector<WriteJob> jobs;
    for (int i = 0; i < itemCount(); ++i) {
        const CValueMinMaxSubProp& it = item(i);
        // Disabled and two-decimal items are dropped before the changed filter, so onlyChanged
        // cannot bring them back.
        if (!it.isEnabled() || it.kind() == ValueKind::TwoDecimals)
            continue;
        if (onlyChanged && !it.IsChanged())
            continue;
        // The index travels with the job so that the worker's written(index) report can clear the
        // right item's mark.
        jobs.push_back({i, groupOf(i), it.reg(), it.registerValue(), it.name()});
    }
    return jobs;
}

QStringList ParameterEditorModel::outOfRange(const std::vector<WriteJob>& jobs) const
{
    QStringList lines;
    for (const WriteJob& j : jobs) {
        const CValueMinMaxSubProp& it = item(j.index);
        // The two-string arg fills the two lowest placeholders with the name and the shown value;
        // the following args fill the next two with min and max.
        if (!it.inRange())
            lines << m_language.text(param_text::kOutOfRangeLine)
                         .arg(it.name(), it.FormatProperty())
                         .arg(it.entry().min)
                         .arg(it.entry().max);
    }
    return lines;
}

void ParameterEditorModel::applyRead(int index, int32_t value)
{
    CValueMinMaxSubProp& it = item(index);
    // Two-decimal items have no register conversion on reading; they keep
    // their value.
    if (it.kind() != ValueKind::TwoDecimals)
        it.setRegisterValue(value);
    // The mark is cleared for two-decimal items too, even though their value stays.
    it.setChanged(false);
}

void ParameterEditorModel::applyWritten(int index)
{
    item(index).setChanged(false);
}

std::vector<Difference>
ParameterEditorModel::differences(const std::vector<std::optional<int32_t>>& device) const
{
    std::vector<Difference> diffs;
    // Entries the comparison read did not fill stay empty and are skipped. A device vector shorter
    // than the model stops the scan early.
    for (int i = 0; i < itemCount() && i < int(device.size()); ++i) {
        if (device[size_t(i)] && *device[size_t(i)] != item(i).registerValue())
            diffs.push_back({i, item(i).registerValue(), *device[size_t(i)]});
    }
    return diffs;
}

void ParameterEditorModel::applyComparison(const std::vector<Difference>& diffs,
                                           const std::vector<bool>& keepDevice)
{
    for (size_t k = 0; k < diffs.size(); ++k) {
        // A keepDevice shorter than diffs leaves the remaining differences at the editor's value.
        // That value is marked only on enabled items, and a disabled item's mark is cleared.
        if (k < keepDevice.size() && keepDevice[k])
            applyRead(diffs[k].index, diffs[k].deviceValue);
        else
            item(diffs[k].index).setChanged(item(diffs[k].index).isEnabled());
    }
}
