#pragma once
// What the platform tells about itself, for the about box's "System Info":
// operating system, kernel, processor, memory and the Qt in use. Each fact
// is named by where it comes from (the Qt function or the system file and
// its field), so the list reads the same to the operator and to support.

#include <QByteArray>
#include <QList>
#include <QString>

struct SystemFact
{
    QString source; // "QSysInfo::prettyProductName", "/proc/meminfo: MemTotal" ...
    QString value;
    bool operator==(const SystemFact&) const = default;
};

// Where the system files are; tests point them elsewhere.
struct SystemFactFiles
{
    QString cpuInfo = QStringLiteral("/proc/cpuinfo");
    QString memInfo = QStringLiteral("/proc/meminfo");
};

// The facts of this machine. A file that is missing or unreadable only
// leaves its facts out.
QList<SystemFact> systemFacts(const SystemFactFiles& files = {});

// The value of the first line "`field` : value" of a /proc-style text,
// trimmed; empty when there is none.
QString procField(const QByteArray& text, const QByteArray& field);
