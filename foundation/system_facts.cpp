#include "foundation/system_facts.h"

#include "foundation/language.h"
#include "foundation/text_ids.h"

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
        if (line.left(colon).trimmed() == field)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QList<SystemFact> systemFacts(const CLanguage& language, const SystemFactFiles& files)
{
    // The kernel counts memory in kB; the operator reads the unit in words
    // of the own language.
    const auto kilobytes = [&](const QString& field) {
        const QString number = field.section(QLatin1Char(' '), 0, 0);
        return number.isEmpty() ? QString()
                                : number + QLatin1Char(' ') + language.text(text_id::kKilobytes);
    };
    QList<SystemFact> facts;
    auto add = [&](unsigned label, const QString& value) {
        if (!value.isEmpty())
            facts.append({label, value});
    };
    using namespace text_id;
    add(kFactSystem, QSysInfo::prettyProductName());
    add(kFactKernel, QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion());
    add(kFactArchitecture, QSysInfo::currentCpuArchitecture());
    add(kFactComputerName, QSysInfo::machineHostName());
    add(kFactCores, QString::number(QThread::idealThreadCount()));

    const QByteArray cpu = readSmallFile(files.cpuInfo);
    add(kFactProcessor, procField(cpu, "model name"));
    // Some ARM kernels name the board instead of the processor.
    add(kFactBoard, procField(cpu, "Hardware"));

    const QByteArray mem = readSmallFile(files.memInfo);
    add(kFactMemory, kilobytes(procField(mem, "MemTotal")));
    add(kFactMemoryAvailable, kilobytes(procField(mem, "MemAvailable")));

    add(kFactQtVersion, QString::fromLatin1(qVersion()));
    add(kFactBuild, QSysInfo::buildAbi());
    return facts;
}
