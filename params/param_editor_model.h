#pragma once
// The editor's grid as data: the catalogue's groups with one
// CValueMinMaxSubProp per entry, and the rules that act on all of them
// (changed marks, reset to factory settings, what a write sends, comparing
// with the device).
//
// Lives on the GUI thread. The device I/O (param_io.h) runs on a worker and
// reports back through an IoSink; ModelSink applies those reports here.

#include "params/param_item.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class CLanguage;

// One register to send, taken from the grid when the write starts.
struct WriteJob
{
    int index; // of the item in the model
    int group;
    uint32_t reg;
    int32_t value;
    QString name;
};

// A parameter whose device value differs from the editor's.
struct Difference
{
    int index;
    int32_t editorValue;
    int32_t deviceValue;
};

class ParameterEditorModel
{
public:
    ParameterEditorModel(int firmwareVersion, const CLanguage& language);

    int firmwareVersion() const { return m_firmwareVersion; }
    const CLanguage& language() const { return m_language; }

    int groupCount() const { return int(m_groups.size()); }
    const ParameterGroup& group(int g) const { return m_groups[size_t(g)]; }
    QString groupCaption(int g) const;
    // Items of group `g`: model indexes [groupBegin, groupEnd).
    int groupBegin(int g) const { return m_groupBegin[size_t(g)]; }
    int groupEnd(int g) const { return m_groupBegin[size_t(g) + 1]; }
    int groupOf(int index) const;

    int itemCount() const { return int(m_items.size()); }
    CValueMinMaxSubProp& item(int index) { return *m_items[size_t(index)]; }
    const CValueMinMaxSubProp& item(int index) const { return *m_items[size_t(index)]; }
    // -1 for a register that is not a parameter.
    int indexOfRegister(uint32_t reg) const;

    bool HasChangedParameters() const;

    // Every value back to its factory default. Items whose value this
    // changes are marked: the editor now differs from what was last exchanged
    // with the device, so "write only the changed" must send them. Returns how
    // many changed.
    int resetToFactory();

    // What a write sends: enabled items of an integer or one-decimal kind,
    // all of them or only the marked ones. Disabled items never.
    std::vector<WriteJob> writeJobs(bool onlyChanged) const;
    // Of those, the ones whose value is outside its range: a write must not
    // send them. One line per item: name, value, range.
    QStringList outOfRange(const std::vector<WriteJob>& jobs) const;

    // Reports of the device I/O.
    void applyRead(int index, int32_t value);
    void applyWritten(int index);

    // After a comparison read: the items whose device value differs.
    std::vector<Difference> differences(const std::vector<std::optional<int32_t>>& device) const;
    // For each difference, `keepDevice` takes the device's value (as a read
    // does: mark cleared); otherwise the editor's value stays and is marked,
    // since the device does not hold it.
    void applyComparison(const std::vector<Difference>& diffs, const std::vector<bool>& keepDevice);

private:
    int m_firmwareVersion;
    const CLanguage& m_language;
    std::vector<ParameterGroup> m_groups;
    std::vector<int> m_groupBegin;
    std::vector<std::unique_ptr<CValueMinMaxSubProp>> m_items;
};
