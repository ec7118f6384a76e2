/*
 * Opens files at paths that others may control, never waiting on them and keeping only regular
 * files, and reads a whole file up to a byte limit. read() builds on open() and returns the errno
 * itself rather than leaving it in errno.
 */
#include "foundation/outside_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace outside_file {

int open(const QString& path, int flags)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    // fstat works on the descriptor just opened rather than on the path, so the type checked is
    // that of the file actually opened.
    const int refused = ::fstat(fd, &st) != 0 ? errno
                        : S_ISREG(st.st_mode) ? 0
                        : S_ISDIR(st.st_mode) ? EISDIR
                                              : EINVAL;
    if (refused == 0)
        return fd;
    ::close(fd);
    errno = refused;
    return -1;
}

int read(const QString& path, qint64 limit, QByteArray* bytes)
{
    bytes->clear();
    const int fd = open(path, O_RDONLY);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    struct stat st;
    const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    // One buffer of the file's size, grown only when the file grows
    // meanwhile, and never past one byte over the limit.
    QByteArray buffer(qsizetype(std::min(size, limit) + 1), Qt::Uninitialized);
    qint64 got = 0;
    int error = 0;
    for (;;) {
        // An empty file still gets a one-byte buffer, so its end shows as a read of 0.
        const ssize_t n = ::read(fd, buffer.data() + got, size_t(buffer.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        got += n;
        // Example: limit 10, file of 50 bytes: the buffer holds 11, one read fills it, got 11 > 10
        // stops, and the caller sees 11 bytes and knows the file is too large.
        if (n == 0 || got > limit)
            break;
        // The buffer fills before the limit only when the file grew after fstat; it then doubles,
        // capped at limit + 1.
        if (got == buffer.size())
            buffer.resize(qsizetype(std::min(2 * got, limit + 1)));
    }
    ::close(fd);
    if (error != 0)
        return error;
    buffer.truncate(qsizetype(got));
    *bytes = std::move(buffer);
    return 0;
}

} // namespace outside_file
