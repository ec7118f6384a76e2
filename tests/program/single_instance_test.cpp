/*
 * Exercises SingleInstanceGuard on temporary lock folders. A normal start is refused while any
 * other guard holds the folder, and a copy start always goes through. Released or killed holders
 * stop blocking, and a lock folder that cannot be created does not refuse the start. Each test
 * builds its guards on a fresh QTemporaryDir, so no state carries between cases.
 */
#include "program/single_instance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

TEST(SingleInstance, NormalStartsAreExclusiveCopiesAlwaysRun)
{
    const struct
    {
        bool firstIsCopy;
        bool secondIsCopy;
        bool secondRuns;
    } rows[] = {
        {false, false, false},
        {false, true, true},
        {true, false, false},
        {true, true, true},
    };
    // Each row gets its own folder. After both guards release, a third normal acquire must
    // succeed, so a guard that kept the lock past release fails here. In row {true, false, false},
    // a copy that starts first still makes the later normal start refuse.
    for (const auto& r : rows) {
        QTemporaryDir dir;
        SingleInstanceGuard first(dir.path());
        SingleInstanceGuard second(dir.path());
        ASSERT_TRUE(first.acquire(r.firstIsCopy));
        EXPECT_EQ(second.acquire(r.secondIsCopy), r.secondRuns)
            << r.firstIsCopy << " then " << r.secondIsCopy;
        first.release();
        second.release();
        SingleInstanceGuard third(dir.path());
        EXPECT_TRUE(third.acquire(false)) << "released guards must let the next start run";
    }
}

TEST(SingleInstance, ACopyLeftRunningStillRefusesANormalStart)
{
    QTemporaryDir dir;
    SingleInstanceGuard first(dir.path());
    SingleInstanceGuard copy(dir.path());
    ASSERT_TRUE(first.acquire(false));
    ASSERT_TRUE(copy.acquire(true));
    first.release();
    SingleInstanceGuard next(dir.path());
    // The first normal holder is gone, yet the copy guard alone refuses a normal start. Only after
    // the copy releases does the same guard object succeed on a second acquire.
    EXPECT_FALSE(next.acquire(false)) << "the copy still runs";
    copy.release();
    EXPECT_TRUE(next.acquire(false));
}

TEST(SingleInstance, KilledPanelDoesNotBlockTheNextStart)
{
    QTemporaryDir dir;
    QProcess holder;
    // The holder prints "locked <pid>" with the pid of the sleeping child it spawned after taking
    // the lock.
    holder.start(QStringLiteral(HLC_LOCK_HOLDER), {dir.path(), QStringLiteral("normal")});
    ASSERT_TRUE(holder.waitForStarted(30000));
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    const QByteArray line = holder.readLine().trimmed();
    ASSERT_TRUE(line.startsWith("locked ")) << line.constData();
    // mid(7) skips the seven characters of "locked " to leave the pid digits.
    const pid_t grandchild = pid_t(line.mid(7).toInt());
    ASSERT_GT(grandchild, 0);
    // Kills the sleeping grandchild on every exit path, including a failed ASSERT, so it does not
    // outlive the test for its 600 seconds.
    struct KillOnExit
    {
        pid_t pid;
        ~KillOnExit() { ::kill(pid, SIGKILL); }
    } cleanup{grandchild};

    SingleInstanceGuard second(dir.path());
    // While the holder lives, a normal start is refused but a copy start goes through.
    EXPECT_FALSE(second.acquire(false));
    EXPECT_TRUE(second.acquire(true));
    second.release();

    holder.kill(); // SIGKILL: no destructor, no clean-up
    ASSERT_TRUE(holder.waitForFinished(30000));
    // The holder's child still runs; it must not have inherited the lock.
    ASSERT_EQ(::kill(grandchild, 0), 0);
    EXPECT_TRUE(QFile::exists(second.lockFilePath())) << "the stale file stays, harmlessly";
    // The grandchild is still alive, so success here shows the lock ended with the killed holder
    // and the leftover file is not read as a live lock.
    EXPECT_TRUE(second.acquire(false));
}

TEST(SingleInstance, BrokenLockFolderDoesNotLockTheOperatorOut)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // "plain" is a file, so "plain/sub" can never be created as a folder.
    SingleInstanceGuard guard(dir.filePath("plain/sub"));
    EXPECT_TRUE(guard.acquire(false));
}
