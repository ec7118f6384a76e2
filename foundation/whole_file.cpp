#include "foundation/whole_file.h"

#include "foundation/folder_sync.h"
#include "foundation/temporary_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace whole_file {

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// The errno of the call that just failed; never 0, so a failure is never
// taken for a success.
int lastError()
{
    return errno != 0 ? errno : EIO;
}

int writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return lastError();
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace

int write(const QString& path, const QByteArray& bytes)
{
    QString temporary;
    const int fd = temporary_file::createBeside(path, 0666, &temporary);
    if (fd < 0)
        return lastError();
    int error = 0;
    struct stat existing;
    if (::stat(nativePath(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::fchmod(fd, existing.st_mode & 07777) != 0)
        error = lastError();
    if (error == 0)
        error = writeAll(fd, bytes.constData(), bytes.size());
    // The data reaches the disk before the rename makes it the file's, so a
    // power cut cannot leave an empty file behind the name.
    if (error == 0 && ::fsync(fd) != 0)
        error = lastError();
    if (::close(fd) != 0 && error == 0)
        error = lastError();
    if (error == 0 &&
        ::rename(nativePath(temporary).constData(), nativePath(path).constData()) != 0)
        error = lastError();
    if (error != 0) {
        ::unlink(nativePath(temporary).constData());
        return error;
    }
    syncFolderOf(path);
    return 0;
}

int tryCreatingBeside(const QString& target)
{
    QString temporary;
    const int fd = temporary_file::createBeside(target, 0600, &temporary);
    if (fd < 0)
        return lastError();
    ::close(fd);
    return ::unlink(nativePath(temporary).constData()) == 0 ? 0 : lastError();
}

} // namespace whole_file
