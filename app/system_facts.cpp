/*
 * Gathers facts about the machine as source and value pairs: first Qt's system queries, then
 * fields from the processor and memory files, then the Qt version and build ABI. Each file is read
 * once, up to a megabyte, and searched line by line for a named field. Empty values are dropped,
 * so an unreadable file only shortens the list.
 */
#include "app/system_facts.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>

namespace {

// /proc files report a size of 0: read them until they end, but never more
// than a sane amount.
constexpr qint64 kMaxFileBytes = 1 << 20;

QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    // An open failure gives empty bytes, so every procField lookup on them is empty and each fact
    // from that file is dropped.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(kMaxFileBytes);
}

} // namespace

QString procField(const QByteArray& text, const QByteArray& field)
{
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Only the text before the first colon is the key, and the first matching line wins;
        // "MemTotal:   16384 kB" gives "16384 kB".
        if (line.left(colon).trimmed() == field)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QList<SystemFact> systemFacts(const SystemFactFiles& files)
{
    QList<SystemFact> facts;
    auto add = [&](const QString& source, const QString& value) {
        if (!value.isEmpty())
            facts.append({source, value});
    };
    add(QStringLiteral("QSysInfo::prettyProductName"), QSysInfo::prettyProductName());
    add(QStringLiteral("QSysInfo::kernelType"), QSysInfo::kernelType());
    add(QStringLiteral("QSysInfo::kernelVersion"), QSysInfo::kernelVersion());
    add(QStringLiteral("QSysInfo::currentCpuArchitecture"), QSysInfo::currentCpuArchitecture());
    add(QStringLiteral("QSysInfo::machineHostName"), QSysInfo::machineHostName());
    // QString::number never gives an empty string, so this fact is never dropped.
    add(QStringLiteral("QThread::idealThreadCount"), QString::number(QThread::idealThreadCount()));

    const QByteArray cpu = readSmallFile(files.cpuInfo);
    const QString cpuSource = files.cpuInfo + QStringLiteral(": ");
    add(cpuSource + QStringLiteral("model name"), procField(cpu, "model name"));
    // Some ARM kernels name the board instead of the processor.
    add(cpuSource + QStringLiteral("Hardware"), procField(cpu, "Hardware"));

    const QByteArray mem = readSmallFile(files.memInfo);
    const QString memSource = files.memInfo + QStringLiteral(": ");
    add(memSource + QStringLiteral("MemTotal"), procField(mem, "MemTotal"));
    add(memSource + QStringLiteral("MemAvailable"), procField(mem, "MemAvailable"));

    add(QStringLiteral("qVersion"), QString::fromLatin1(qVersion()));
    add(QStringLiteral("QSysInfo::buildAbi"), QSysInfo::buildAbi());
    return facts;
}
