#pragma once
// What the fuzz targets share: a stop that libFuzzer reports as a crash, and
// one scratch file per process that each input is written to, for readers
// that take a path.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

inline void expect(bool condition)
{
    if (!condition)
        std::abort();
}

class ScratchFile
{
public:
    explicit ScratchFile(const char* name)
    {
        // On tmpfs where there is one: each input is a write, not a disk I/O.
        QByteArray folder =
            QDir("/dev/shm").exists() ? "/dev/shm/hlc-fuzz-XXXXXX" : "/tmp/hlc-fuzz-XXXXXX";
        expect(::mkdtemp(folder.data()) != nullptr);
        m_folder = folder;
        m_native = folder + '/' + name;
        m_path = QString::fromLocal8Bit(m_native);
    }
    ~ScratchFile()
    {
        ::unlink(m_native.constData());
        ::rmdir(m_folder.constData());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The file now holds exactly these bytes.
    const QString& write(const uint8_t* data, size_t size)
    {
        const int fd = ::open(m_native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        expect(fd >= 0);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            expect(n > 0);
            done += size_t(n);
        }
        ::close(fd);
        return m_path;
    }
    const QString& path() const { return m_path; }

private:
    QByteArray m_folder;
    QByteArray m_native;
    QString m_path;
};

} // namespace fuzz
