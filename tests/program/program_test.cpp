// The real program, started as the operator starts it (without a screen).

#include "foundation/profile_file.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class ProgramTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QTemporaryDir runtime; // a private lock folder for this test

    void SetUp() override { ASSERT_TRUE(home.isValid() && runtime.isValid()); }

    void prepare(QProcess& p) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HLC20_HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        p.setProcessEnvironment(env);
        p.setProgram(QStringLiteral(HLC_PROGRAM));
    }

    QString profilePath() const { return home.filePath("CPL_HLC20.INI"); }
};

// Polls for a condition with a generous deadline; the CI machine is slow.
template <typename F> bool waitFor(F condition, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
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
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(
            p.readAllStandardOutput().startsWith("Use:\n     CPL_HLC20 [-command]\n\nCommands:\n"));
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
    EXPECT_EQ(ProfileFile(profilePath()).readString("settings", "system")->size(), 1184);
    EXPECT_TRUE(QFileInfo(home.filePath("hlc_db")).isDir());
    EXPECT_TRUE(QFileInfo(home.filePath("hlc_settings")).isDir());

    QProcess second;
    prepare(second);
    second.start();
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains(
        "Detected the launch of the second copy. Can not run."));

    first.kill();
    ASSERT_TRUE(first.waitForFinished(60000));
}
