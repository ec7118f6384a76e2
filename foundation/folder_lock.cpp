#include "foundation/folder_lock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// The holder's line is short; a longer file is not ours to show.
constexpr size_t kMaxHolder = 200;

QString ownName()
{
    QString program = QCoreApplication::applicationName();
    if (program.isEmpty())
        program = QStringLiteral("HLC-20");
    return QStringLiteral("%1, process %2").arg(program).arg(::getpid());
}
} // namespace

FolderLock::FolderLock(QString folder, QString fileName)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName))
{
}

FolderLock::~FolderLock()
{
    release();
}

QString FolderLock::path() const
{
    return QDir(m_folder).filePath(m_fileName);
}

bool FolderLock::acquire(QString* holder, int* error)
{
    if (holder)
        holder->clear();
    if (error)
        *error = 0;
    if (m_fd >= 0)
        return true;
    const QByteArray native = QFile::encodeName(path());
    const int fd =
        ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int e = errno;
        if (e == EWOULDBLOCK && holder) {
            char buffer[kMaxHolder];
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                *holder = QString::fromUtf8(buffer, n).trimmed();
        }
        ::close(fd);
        if (error && e != EWOULDBLOCK)
            *error = e;
        return false;
    }
    // Who holds it, for the one that is refused. A failure to say so costs
    // nothing but the name in that message.
    const QByteArray line = ownName().toUtf8() + '\n';
    [[maybe_unused]] const bool named =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, line.constData(), size_t(line.size()), 0) == ssize_t(line.size());
    m_fd = fd;
    return true;
}

void FolderLock::release()
{
    if (m_fd < 0)
        return;
    // Closing drops the lock; the file stays for the next holder.
    ::close(m_fd);
    m_fd = -1;
}
