#include "foundation/temporary_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temporary_file {
namespace {

// Names made by createBeside(), and the day files' older ones; the first
// group is the process id.
const QRegularExpression& ownNaming()
{
    static const QRegularExpression re(QStringLiteral(
        "^\\..+\\.(\\d{1,10})\\.[0-9a-z]{1,13}\\.tmp$|^\\.\\d{8}\\.db\\.(\\d{1,10})\\.tmp$"));
    return re;
}

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    if (pid == ::getpid())
        return true;
    // EPERM: it runs, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int createBeside(const QString& target, mode_t mode, QString* name)
{
    const QFileInfo info(target);
    const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.' +
                         QString::number(::getpid()) + u'.';
    // A name already taken (by chance, or by somebody who guessed it) is not
    // ours: another one is drawn.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = stem + QString::number(QRandomGenerator::global()->generate64(), 36) +
                QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int removeStale(const QString& folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& entry : names) {
        const QRegularExpressionMatch m = ownNaming().match(entry);
        if (!m.hasMatch())
            continue;
        const QString pid = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (processRuns(pid.toLongLong()))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace temporary_file
