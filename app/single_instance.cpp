#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceGuard::SingleInstanceGuard(QString directory) : m_directory(std::move(directory)) {}

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::defaultDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // Qt makes a folder of mode 0700 in the temporary folder, and refuses
    // one that belongs to somebody else; the cache folder is the user's own.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return dir;
}

QString SingleInstanceGuard::lockFilePath() const
{
    return m_directory + u'/' + QString::fromUtf16(kName) + QStringLiteral(".lock");
}

bool SingleInstanceGuard::acquire(bool allowCopies)
{
    release();
    QDir().mkpath(m_directory);
    const QByteArray path = QFile::encodeName(lockFilePath());
    // No O_TRUNC and nothing is ever written: the file's existence means
    // nothing, only the lock on it does. O_CLOEXEC keeps programs started
    // by the panel from holding the lock after it has ended.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return true;
    const int how = allowCopies ? LOCK_SH : LOCK_EX;
    int rc;
    do {
        rc = ::flock(m_fd, how | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    const bool heldByAnother = (errno == EWOULDBLOCK);
    ::close(m_fd);
    m_fd = -1;
    // A copy runs anyway; it only misses being counted while the first
    // panel holds the lock exclusively.
    return allowCopies || !heldByAnother;
}

void SingleInstanceGuard::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
