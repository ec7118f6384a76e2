// The real program, started as the operator starts it (without a screen).

#include "foundation/profile_file.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the built program as a separate process with the offscreen platform, a temporary home in
// HLC20_HOME and a temporary XDG_RUNTIME_DIR. It then checks the exit code, standard output and
// error, and the files left in that home. The fixture gives each test fresh folders, and prepare
// must be called on every QProcess before it starts. waitFor polls a condition until it holds or a
// deadline passes; the start-up tests use it to wait for the profile or a message while the
// program keeps running.
class ProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QTemporaryDir runtime; // a private lock folder for this test

    // Creating either temporary folder can fail, and the test stops here rather than hand the
    // program an invalid path.
    void SetUp() override { ASSERT_TRUE(home.isValid() && runtime.isValid()); }

    void prepare(QProcess& p) const
    {
        // Starts from the caller's environment so that PATH and the rest are kept, then points
        // home and runtime at this test's own folders, keeping runs apart.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HLC20_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(HLC_PROGRAM));
    }

    // The profile the program writes under its home folder.
    QString profilePath() const { return home.filePath("CPL_HLC20.INI"); }
};

// Polls for a condition with a generous deadline; the CI machine is slow.
template <typename F> bool waitFor(F condition, int ms = 60000)
{
    // Returns false on timeout. A condition that already holds returns true at once, without
    // waiting.
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Waits 20 ms between checks.
        QThread::msleep(20);
    }
    return true;
}

} // namespace

TEST_F(ProgramTest, UnknownArgumentPrintsTheUsageWithOrWithoutADisplay)
{
    struct Row
    {
        const char* what;
        const char* argument;
        bool offscreen; // false: no platform chosen and no display at all
    };
    const Row rows[] = {
        {"offscreen", "x", true},
        {"a terminal without any display", "--help", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QProcess p;
        prepare(p);
        // With no platform, no Wayland socket and an empty DISPLAY, Qt has no display to connect
        // to.
        if (!row.offscreen) {
            QProcessEnvironment env = p.processEnvironment();
            env.remove("QT_QPA_PLATFORM");
            env.remove("WAYLAND_DISPLAY");
            env.insert("DISPLAY", "");
            p.setProcessEnvironment(env);
        }
        p.setArguments({row.argument});
        p.start();
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit)
            << "Qt must not abort for want of a display";
        // Both an unknown argument and --help exit with 2 and print the usage on standard output.
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(
            p.readAllStandardOutput().startsWith("Use:\n     CPL_HLC20 [-command]\n\nCommands:\n"));
        // Printing the usage must not create the profile.
        EXPECT_FALSE(QFileInfo::exists(profilePath()));
    }
}

TEST_F(ProgramTest, FirstStartWritesTheProfileAndASecondStartIsRefused)
{
    QProcess first;
    prepare(first);
    first.start();
    ASSERT_TRUE(first.waitForStarted(60000));
    // The profile is written after the guard is taken.
    ASSERT_TRUE(waitFor([&] {
        return ProfileFile(profilePath()).readBinary("settings", "system").has_value() ||
               first.state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().constData();
    // Only the length of the stored string, 1184, is checked.
    EXPECT_EQ(ProfileFile(profilePath()).readString("settings", "system")->size(), 1184);
    EXPECT_TRUE(QFileInfo(home.filePath("hlc_db")).isDir());
    EXPECT_TRUE(QFileInfo(home.filePath("hlc_settings")).isDir());

    QProcess second;
    prepare(second);
    second.start();
    ASSERT_TRUE(second.waitForFinished(60000));
    // The second copy meets the first one's guard in the shared runtime folder and exits with 1.
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains(
        "Detected the launch of the second copy. Can not run."));

    // The first copy keeps running until it is killed.
    first.kill();
    ASSERT_TRUE(first.waitForFinished(60000));
}

// Whatever stands at the profile's name, and a file-size limit that refuses
// the profile's first write: the panel neither waits nor dies, it names the
// profile on standard error and runs. The temporary file of a day file that a
// killed recorder left goes at the start.
TEST_F(ProgramTest, StartsWhateverStandsAtTheProfileAndUnderAFileSizeLimit)
{
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> make;
        rlim_t fileSizeLimit; // 0: none
        const char* said;
    } rows[] = {
        {"a folder", [](const QString& p) { return QDir().mkdir(p); }, 0,
         "a folder stands in the place of the file"},
        {"a pipe",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, 0,
         "not an ordinary file"},
        {"a file-size limit", [](const QString&) { return true; }, 512,
         "the default settings could not be written"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir rowHome;
        ASSERT_TRUE(rowHome.isValid());
        const QString profile = rowHome.filePath(QStringLiteral("CPL_HLC20.INI"));
        // Puts something at the profile's path before the start. The size-limit row puts nothing
        // there, and the limit alone makes the first write fail.
        ASSERT_TRUE(row.make(profile));
        ASSERT_TRUE(QDir(rowHome.path()).mkdir(QStringLiteral("hlc_db")));
        // A child that exits at once and is reaped gives the id of an ended process, which names
        // the temporary file the way a killed recorder's would.
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        const QString leftover =
            rowHome.filePath(QStringLiteral("hlc_db/.07032024.db.%1.tmp").arg(ended));
        {
            QFile f(leftover);
            // An empty file is enough, because only its existence is checked.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }

        QProcess p;
        prepare(p);
        QProcessEnvironment env = p.processEnvironment();
        // Each row uses its own home in place of the fixture's.
        env.insert("HLC20_HOME", rowHome.path());
        p.setProcessEnvironment(env);
        if (row.fileSizeLimit != 0) {
            const rlim_t bytes = row.fileSizeLimit;
            // Runs in the child between fork and exec, so only the program gets the 512-byte
            // limit, as both its soft and its hard value.
            p.setChildProcessModifier([bytes] {
                const rlimit limit{bytes, bytes};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            });
        }
        p.start();
        ASSERT_TRUE(p.waitForStarted(60000));
        QByteArray err;
        // Gathers standard error piece by piece until the expected message appears or the program
        // exits.
        EXPECT_TRUE(waitFor([&] {
            p.waitForReadyRead(50);
            err += p.readAllStandardError();
            return err.contains(row.said) || p.state() == QProcess::NotRunning;
        })) << err.constData();
        EXPECT_EQ(p.state(), QProcess::Running) << err.constData();
        // The message names the profile by its path in native separators.
        EXPECT_TRUE(err.contains(QDir::toNativeSeparators(profile).toLocal8Bit()))
            << err.constData();
        // The program removes the leftover temporary file at start.
        EXPECT_FALSE(QFileInfo::exists(leftover));
        p.kill();
        ASSERT_TRUE(p.waitForFinished(60000));
    }
}
