/*
 * Lists serial ports without opening any of them. It scans the sysfs tty class directory for ttyS,
 * ttyUSB, ttyACM and ttyAMA nodes whose /dev file exists. It then replaces each node that a
 * /dev/serial/by-id link points at with that link. The results are sorted by kind, then node
 * number, then path, and returned as paths. The port_list helpers choose between this scan and a
 * fixed list taken from the environment variable.
 */
#include "tools/port_lister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The declaration order is the sort order: by-id links first, then USB, ACM, UART and AMBA nodes.
enum class Kind { UsbById, Usb, Acm, Uart, Amba };

struct Candidate
{
    Kind kind;
    QString path;
    int number; // the node's number, for ttyS2 before ttyS10
};

// ttyS, ttyUSB ... followed by the node number.
const QRegularExpression& nodePattern()
{
    static const QRegularExpression re(QStringLiteral("^tty(S|USB|ACM|AMA)(\\d+)$"));
    return re;
}

QString readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 64 bytes are read. A missing or unreadable file gives an empty string, which
    // uartPresent counts as a UART being present.
    return QString::fromLatin1(f.read(64)).trimmed();
}

// A ttyS node has a UART behind it unless the serial core calls its port
// type unknown (0); without the attribute we cannot tell, so it is listed.
bool uartPresent(const QString& sysNode)
{
    const QString type = readSmallFile(sysNode + QStringLiteral("/type"));
    return type.isEmpty() || type != QStringLiteral("0");
}

} // namespace

QStringList SystemPortLister::ports() const
{
    std::vector<Candidate> found;
    const QDir sys(m_roots.sysTty);
    const QDir dev(m_roots.dev);
    for (const QString& name :
         sys.entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = nodePattern().match(name);
        if (!m.hasMatch())
            continue;
        // A node without its device file cannot be opened by name.
        const QString path = dev.filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        const QString family = m.captured(1);
        const QString sysNode = sys.filePath(name);
        Kind kind;
        // Only ttyS nodes look at the sysfs type attribute; a ttyS whose type reads 0 is dropped.
        if (family == QStringLiteral("USB"))
            kind = Kind::Usb;
        else if (family == QStringLiteral("ACM"))
            kind = Kind::Acm;
        else if (family == QStringLiteral("AMA"))
            kind = Kind::Amba;
        else if (uartPresent(sysNode))
            kind = Kind::Uart;
        else
            continue;
        found.push_back({kind, path, m.captured(2).toInt()});
    }

    // USB adapters by their stable names, in place of the ttyUSBn they lead to.
    const QDir byId(dev.filePath(QStringLiteral("serial/by-id")));
    for (const QFileInfo& link :
         byId.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        // Only the target's file name is compared, so a relative target such as ../../ttyUSB0
        // matches the candidate /dev/ttyUSB0.
        const QString target = QFileInfo(link.symLinkTarget()).fileName();
        auto same = std::find_if(found.begin(), found.end(), [&](const Candidate& c) {
            return QFileInfo(c.path).fileName() == target;
        });
        // A link whose target node was not found is still listed. A second link to the same node
        // removes nothing, because the first link's entry is named after the link, not the node.
        if (same != found.end())
            found.erase(same);
        // By-id links all carry number 0, so among themselves they sort by path.
        found.push_back({Kind::UsbById, link.absoluteFilePath(), 0});
    }

    // Comparing numbers puts ttyS2 (2) before ttyS10 (10), which string order alone would reverse.
    std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.number != b.number)
            return a.number < b.number;
        return a.path < b.path;
    });
    QStringList out;
    for (const Candidate& c : found)
        out << c.path;
    return out;
}

namespace port_list {

QStringList parseEnvironmentList(const QString& value)
{
    QStringList out;
    // Example: " /dev/pts/3 ::/dev/pts/3:/dev/ttyX" gives /dev/pts/3 and /dev/ttyX; an empty value
    // gives an empty list.
    for (const QString& part : value.split(QLatin1Char(':'))) {
        const QString path = part.trimmed();
        if (!path.isEmpty() && !out.contains(path))
            out << path;
    }
    return out;
}

std::unique_ptr<PortLister> makeLister(const std::optional<QString>& environmentValue)
{
    // A variable that is set but empty still gives a FixedPortLister, one with no ports.
    if (environmentValue)
        return std::make_unique<FixedPortLister>(parseEnvironmentList(*environmentValue));
    return std::make_unique<SystemPortLister>();
}

std::unique_ptr<PortLister> makeProgramLister()
{
    // The IsSet test tells an unset variable from an empty one, which qEnvironmentVariable alone
    // would not.
    if (qEnvironmentVariableIsSet(kEnvironmentVariable))
        return makeLister(qEnvironmentVariable(kEnvironmentVariable));
    return makeLister(std::nullopt);
}

} // namespace port_list
