#include "program/single_instance.h"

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

namespace {

int openLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // No O_TRUNC and nothing is ever written: the file's existence means
    // nothing, only the lock on it does. O_CLOEXEC keeps programs started
    // by the panel from holding the lock after it has ended.
    return ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int lockFile(int fd, int how)
{
    int rc;
    do {
        rc = ::flock(fd, how);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

bool SingleInstanceGuard::acquire(bool allowCopies)
{
    release();
    QDir().mkpath(m_directory);
    m_fd = openLockFile(lockFilePath());
    if (m_fd < 0)
        return true;
    // Every running panel, copy or not, shares the lock for as long as it
    // runs, so a normal start sees any of them. A normal start first tries
    // to take it alone; the brief gate around that test keeps two starts
    // from both finding the panel alone, and keeps a copy's shared lock
    // from being refused while a normal start holds it alone for a moment.
    const int gate = openLockFile(lockFilePath() + QStringLiteral(".gate"));
    if (gate >= 0)
        lockFile(gate, LOCK_EX);
    bool runs = true;
    if (!allowCopies && lockFile(m_fd, LOCK_EX | LOCK_NB) != 0)
        runs = (errno != EWOULDBLOCK); // a broken lock must not lock the operator out
    if (runs && lockFile(m_fd, LOCK_SH | LOCK_NB) != 0) {
        // Unusable lock: run, without being counted.
        ::close(m_fd);
        m_fd = -1;
    }
    if (gate >= 0)
        ::close(gate);
    if (!runs) {
        ::close(m_fd);
        m_fd = -1;
    }
    return runs;
}

void SingleInstanceGuard::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
