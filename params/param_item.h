#pragma once
// CValueMinMaxSubProp: one parameter of the editor's grid. It knows its
// register, range and factory default, refuses typed values outside the range
// (or that are no number at all), and carries the changed mark: the value was
// changed in the editor and has not been exchanged with the device or a file
// since.
//
// Values are held as the grid shows them: integers as the register value,
// one-decimal items as register / 10 in single precision, two-decimal items
// as register / 100. The range and the factory default are in register units.
// Not thread-safe: the editor model lives on one thread.

#include "params/param_catalogue.h"

#include <QString>
#include <cstdint>

class CLanguage;
class Prompter;

class CValueMinMaxSubProp
{
public:
    enum class Update {
        Unchanged, // the text is the one shown: nothing happens
        Accepted,  // the value was taken and marked changed
        Rejected,  // the value stays; the operator was told why
    };

    // The item starts at the entry's factory default, both marks clear. The
    // name is text 211 formatted with the register and the name text.
    CValueMinMaxSubProp(const ParameterEntry& entry, const CLanguage& language);

    const ParameterEntry& entry() const { return m_entry; }
    uint32_t reg() const { return m_entry.reg; }
    ValueKind kind() const { return m_entry.kind; }
    bool isEnabled() const { return m_entry.editable; }
    const QString& name() const { return m_name; }
    QString description() const;

    // The value as the grid shows it: "%d", "%.1f" or "%.2f".
    QString FormatProperty() const;
    // In-place editing ended with `text`. A rejected text is reported
    // through `prompter` with the range message (once: a second rejection
    // while the first message is still up is swallowed).
    Update OnUpdateValue(const QString& text, Prompter& prompter);
    bool IsChanged() const { return m_bChanged; }
    void setChanged(bool changed) { m_bChanged = changed; }

    // The register value: integers as they are, one decimal × 10001 in single
    // precision truncated, then / 1000 truncated (4.7 gives 47), two decimals
    // × 100 rounded.
    int32_t registerValue() const;
    // Takes a register value without touching the changed mark.
    void setRegisterValue(int32_t value);
    int32_t factoryDefault() const { return m_entry.factory; }
    // A read or a file load can bring a value the range does not allow.
    bool inRange() const;

    // The description area's second line: text 215, 216 or 217.
    QString rangeLine() const;
    // The rejection message: text 212, 213 or 214.
    QString rangeMessage() const;

private:
    ParameterEntry m_entry;
    const CLanguage& m_language;
    QString m_name;
    int32_t m_int = 0;
    float m_float = 0;
    double m_double = 0;
    bool m_bReporting = false;
    bool m_bChanged = false;
};
