/*
 * Checks a serial device for the current user: stat finds it or keeps its errno, access tests read
 * and write rights, and the owning group goes into the note.
 */
#include "foundation/port_access.h"

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

PortAccess probePortAccess(const QString& portName)
{
    PortAccess a;
    if (portName.isEmpty())
        return a;
    a.devicePath =
        portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    const QByteArray path = a.devicePath.toLocal8Bit();
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0) {
        a.lookupError = errno;
        return a;
    }
    // Only an EACCES refusal counts as denied; access failing for any other reason leaves denied
    // false.
    a.denied = ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES;
    const struct group* g = ::getgrgid(st.st_gid);
    a.group = g && g->gr_name ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
    return a;
}

QString portAccessNote(const CLanguage& language, const PortAccess& access)
{
    if (!access.denied)
        return {};
    return QStringLiteral("\r\n\r\n") +
           language.text(text_id::kPortAccessDenied).arg(access.devicePath, access.group);
}
