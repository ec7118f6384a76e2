#pragma once
// What the platform tells about itself, for the about box's "System Info":
// operating system, kernel, processor, memory and the Qt in use. Each fact
// carries the id of its label in the string table, so the operator reads it
// in words and in the operator's language.

#include <QByteArray>
#include <QList>
#include <QString>

class CLanguage;

struct SystemFact
{
    unsigned label; // text_id::kFact...
    QString value;
    // Fills %1 of the label ("Screen %1": the screen's name); empty for most.
    QString labelArgument = {};
    bool operator==(const SystemFact&) const = default;
};

// Where the system files are; tests point them elsewhere.
struct SystemFactFiles
{
    QString cpuInfo = QStringLiteral("/proc/cpuinfo");
    QString memInfo = QStringLiteral("/proc/meminfo");
};

// The facts of this machine, units in `language`. A file that is missing or
// unreadable only leaves its facts out.
QList<SystemFact> systemFacts(const CLanguage& language, const SystemFactFiles& files = {});

// The value of the first line "`field` : value" of a /proc-style text,
// trimmed; empty when there is none.
QString procField(const QByteArray& text, const QByteArray& field);
