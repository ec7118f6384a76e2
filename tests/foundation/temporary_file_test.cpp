// Temporary files of our own: created new whatever stands at a name, and the
// leftovers of a killed process removed at the next start, nothing else.

#include "foundation/temporary_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An empty array when the file cannot be opened, so a deleted victim shows up as a mismatch rather
// than an error.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The id of a process that has ended (and been reaped).
pid_t endedProcess()
{
    // The child leaves at once through _exit, skipping the test framework's exit handlers; waitpid
    // reaps it, so the returned id names no running process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(TemporaryFile, IsCreatedNewBesideItsTargetEachTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("Table_01032024.xls"));
    QString first, second;
    // Two calls for the same target must give two distinct open descriptors and two distinct
    // names; 0600 is passed as the file mode.
    const int a = temporary_file::createBeside(target, 0600, &first);
    const int b = temporary_file::createBeside(target, 0600, &second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ::close(a);
    ::close(b);
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath(), QFileInfo(target).absolutePath());
        // The name must be a dot, the target's file name, this process's id and a further dot,
        // followed by whatever makes it unique, e.g. ".Table_01032024.xls.<pid>." and then a
        // suffix.
        EXPECT_TRUE(
            info.fileName().startsWith(QStringLiteral(".Table_01032024.xls.%1.").arg(::getpid())))
            << name.toStdString();
        EXPECT_EQ(info.size(), 0);
    }
    // Made by a process that still runs: not stale.
    EXPECT_EQ(temporary_file::removeStale(dir.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(first));
}

TEST(TemporaryFile, OnlyTheLeftoversOfEndedProcessesAreRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t ended = endedProcess();
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    writeFile(victim, "keep me");
    // Full path of a name inside the temporary directory.
    const auto at = [&](const QString& name) { return dir.filePath(name); };
    const QString dead = QString::number(ended);
    const QString alive = QString::number(::getpid());

    // Each row gives the name, whether it is made as a symbolic link, and whether removeStale must
    // delete it: dead-process names with or without a middle part go, while names of the live
    // process, names without an id, and names without the leading dot stay.
    const struct
    {
        QString name;
        bool link; // a symbolic link to the victim instead of a file
        bool removed;
    } rows[] = {
        {QStringLiteral(".Table_01032024.xls.%1.k3j9x.tmp").arg(dead), false, true},
        {QStringLiteral(".Table_02032024.csv.%1.abc.tmp").arg(dead), true, true},
        {QStringLiteral(".01032024.db.%1.tmp").arg(dead), false, true},
        {QStringLiteral(".Table_01032024.xls.%1.k3j9x.tmp").arg(alive), false, false},
        {QStringLiteral(".01032024.db.%1.tmp").arg(alive), false, false},
        {QStringLiteral(".notes.tmp"), false, false},
        {QStringLiteral("01032024.db"), false, false},
        {QStringLiteral("Table_01032024.xls.%1.abc.tmp").arg(dead), false, false},
    };
    for (const auto& r : rows) {
        if (r.link)
            ASSERT_TRUE(QFile::link(victim, at(r.name)));
        else
            writeFile(at(r.name), "x");
    }
    // A folder of the same naming is never ours.
    const QString folder = QStringLiteral(".Table_03032024.xls.%1.abc.tmp").arg(dead);
    // A directory named like a dead process's leftover must survive, and it is not counted in the
    // expected total.
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));

    int expected = 0;
    for (const auto& r : rows)
        expected += r.removed ? 1 : 0;
    EXPECT_EQ(temporary_file::removeStale(dir.path()), expected);
    for (const auto& r : rows) {
        struct stat st;
        // lstat rather than stat: stat would follow a link to the victim and report a removed link
        // as still present.
        const bool present = ::lstat(QFile::encodeName(at(r.name)).constData(), &st) == 0;
        EXPECT_EQ(present, !r.removed) << r.name.toStdString();
    }
    EXPECT_TRUE(QFileInfo(at(folder)).isDir());
    // The victim's content is unchanged after its link was removed.
    EXPECT_EQ(readAll(victim), QByteArray("keep me")) << "a link goes, never what it points to";
}
