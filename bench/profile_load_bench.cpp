// The memory a profile costs when the program reads it, against its peer in
// the same run: reading the same file's bytes with QFile::readAll, which no
// reader of the text can undercut. Each read runs in a child process of its
// own, whose peak resident size the parent takes from wait4(); the parent
// never holds a file's contents, so every child starts from the same size.
//
//   profile_load_bench
//
// Files: a real profile, the largest accepted (1 MB of key lines, and 1 MB
// of empty lines, the worst case for the list of lines) and files over the
// limit, which are refused without being read.

#include "foundation/profile_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildRun
{
    long peakKb = -1;
    int exitCode = -1;
};

// `work` in a child process; its result is the child's exit code.
ChildRun inChild(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work());
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return {};
    return {usage.ru_maxrss, WEXITSTATUS(status)};
}

// `head`, then `line` repeated, cut at `size` bytes; written in pieces.
bool writeFile(const QString& path, const QByteArray& head, const QByteArray& line, qint64 size)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece += line;
    qint64 left = size - out.write(head);
    while (left > 0) {
        const qint64 n = out.write(piece.constData(), std::min<qint64>(left, piece.size()));
        if (n <= 0)
            return false;
        left -= n;
    }
    return true;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    const QByteArray head = "[settings]\r\nsystem=CB\r\n";
    const QByteArray keyLine = "key0000000=ABCDEFGHIJKL\r\n";
    const qint64 cap = ProfileFile::kMaxSize;
    const struct
    {
        const char* name;
        QByteArray line;
        qint64 size;
    } files[] = {
        {"real profile (1.2 KB)", "window=ABCDEFGHIJKLMNOPABCDEFGHIJKLMNOP\r\n", 1200},
        {"1 MB of key lines", keyLine, cap},
        {"1 MB of empty lines", "\n", cap},
        {"1 MB + 1 byte", keyLine, cap + 1},
        {"16 MB of key lines", keyLine, 16 * cap},
        {"16 MB of empty lines", "\n", 16 * cap},
    };

    const long idle = inChild([] { return 0; }).peakKb;
    std::printf("peak resident size in KB; a child that does nothing: %ld KB\n", idle);
    std::printf("%-22s %12s %10s %7s  %s\n", "file", "ProfileFile", "readAll", "ratio", "value");
    for (const auto& f : files) {
        if (!writeFile(path, head, f.line, f.size))
            return 1;
        const ChildRun ours = inChild([&] {
            ProfileFile profile(path);
            return profile.readBinary(QStringLiteral("settings"), QStringLiteral("system")) ? 0 : 1;
        });
        const ChildRun peer = inChild([&] {
            QFile in(path);
            return in.open(QIODevice::ReadOnly) && in.readAll().size() == f.size ? 0 : 1;
        });
        std::printf("%-22s %12ld %10ld %7.2f  %s\n", f.name, ours.peakKb, peer.peakKb,
                    double(ours.peakKb - idle) / double(std::max(1L, peer.peakKb - idle)),
                    ours.exitCode == 0 ? "read" : "refused");
    }
    std::printf("ratio: memory above the idle child, ProfileFile / readAll\n");
    return 0;
}
