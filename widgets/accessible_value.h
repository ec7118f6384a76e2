#pragma once
// How the custom-painted widgets appear to screen readers and other
// accessibility clients (AT-SPI on Linux). Qt knows its own widgets; ours
// paint everything themselves and would be nameless "fillers". Each of them
// implements AccessibleValue: its role and what it shows now, in words. The
// owner gives the name (a caption from the string table, in the operator's
// language) with setAccessibleName.
//
// A client reads the name as the accessible name and the current value both
// as the accessible value and as the accessible description (the one field
// every AT-SPI client shows).

#include <QAccessible>
#include <QString>

class QWidget;

class AccessibleValue
{
public:
    virtual ~AccessibleValue() = default;
    // What the widget shows now, in words (a value with its unit, a lamp's
    // state); empty when it shows nothing.
    virtual QString accessibleValue() const = 0;
    virtual QAccessible::Role accessibleRole() const = 0;

    // A stale value is one that was not refreshed lately (the device did not
    // answer for it): the widget shows it washed out, and a client hears
    // `staleMark` (the word in the operator's language) after it. Empty while
    // the value is fresh. Set through accessibility::setStaleMark.
    const QString& staleMark() const { return m_staleMark; }
    bool isStale() const { return !m_staleMark.isEmpty(); }
    // What a client reads: the value, then the stale mark when there is one.
    QString spokenValue() const;

private:
    friend void setStaleMarkOf(AccessibleValue& value, const QString& mark);
    QString m_staleMark;
};

namespace accessibility {

// Makes Qt ask us for the accessibility interface of every AccessibleValue
// widget. Idempotent; each such widget calls it when it is built.
void install();

// Tells accessibility clients that `widget`'s value changed. Cheap when no
// client listens.
void valueChanged(QWidget* widget);

// Gives `widget` (an AccessibleValue) its stale mark, empty for a fresh
// value; repaints it and tells clients when that changed.
void setStaleMark(QWidget* widget, const QString& mark);

} // namespace accessibility
