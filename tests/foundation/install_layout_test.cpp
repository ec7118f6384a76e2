// The installed program: where it finds its help pages and keeps its data,
// and the note for a serial port the user may not open.

#include "foundation/data_root.h"
#include "foundation/port_access.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(InstallLayout, HelpFolderAndDataRootFollowTheLayout)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString user = tmp.filePath("user");
    // An installed tree: bin/ and share/CPL_HLC20/ with the pages. Its bin/
    // is writable here, as /usr/bin is for root: the layout decides.
    const QString installedBin = tmp.filePath("usr/bin");
    const QString installedShare = tmp.filePath("usr/share/CPL_HLC20");
    QDir().mkpath(installedBin);
    touch(installedShare + "/help_ru.html");
    // A build tree or unpacked copy: the pages beside the program. A share/
    // folder next to it (another installation) must not pull it away.
    const QString copyBin = tmp.filePath("copy/bin");
    touch(copyBin + "/help_ru.html");
    touch(tmp.filePath("copy/share/CPL_HLC20/help_ru.html"));
    // Only the program, no pages anywhere.
    const QString bare = tmp.filePath("bare");
    QDir().mkpath(bare);

    const struct
    {
        const char* name;
        QString exeDir;
        QString home;
        bool installed;
        QString helpFolder;
        QString dataRoot;
    } rows[] = {
        {"installed", installedBin, {}, true, installedShare, user},
        {"installed, HLC20_HOME set", installedBin, tmp.filePath("home"), true, installedShare,
         tmp.filePath("home")},
        {"pages beside the program", copyBin, {}, false, copyBin, copyBin},
        {"no pages at all", bare, {}, false, bare, bare},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const AppPaths p = resolveAppPaths(r.exeDir, r.home, user);
        EXPECT_EQ(p.installed, r.installed);
        EXPECT_EQ(p.helpFolder(), QDir::cleanPath(r.helpFolder));
        EXPECT_EQ(p.dataRoot, QDir::cleanPath(r.dataRoot));
    }
}

TEST(PortAccess, NoteOnlyWhenTheDeviceExistsButIsClosedToTheUser)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString open = tmp.filePath("ttyOpen");
    const QString closed = tmp.filePath("ttyClosed");
    touch(open);
    touch(closed);
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0), 0);
    // root may open anything: there the closed device is open too.
    const bool root = ::geteuid() == 0;

    const struct
    {
        const char* name;
        QString port;
        QString devicePath;
        bool denied;
    } rows[] = {
        {"no such device", "ttyHLC20NoSuchDevice", "/dev/ttyHLC20NoSuchDevice", false},
        {"empty port name", "", "", false},
        {"device open to the user", open, open, false},
        {"device closed to the user", closed, closed, !root},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const PortAccess a = probePortAccess(r.port);
        EXPECT_EQ(a.devicePath, r.devicePath);
        EXPECT_EQ(a.denied, r.denied);
    }
}

TEST(PortAccess, NoteNamesTheGroupAndTheCommandInBothLanguages)
{
    PortAccess denied;
    denied.denied = true;
    denied.devicePath = "/dev/ttyUSB0";
    denied.group = "dialout";
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CLanguage l;
        l.setLanguage(language);
        const QString note = portAccessNote(l, denied);
        EXPECT_TRUE(note.startsWith("\r\n\r\n"));
        EXPECT_TRUE(note.contains("/dev/ttyUSB0"));
        EXPECT_TRUE(note.contains("\"dialout\""));
        EXPECT_TRUE(note.contains("sudo usermod -aG dialout $USER"));
        EXPECT_FALSE(note.contains("%")) << note.toStdString();

        PortAccess allowed = denied;
        allowed.denied = false;
        EXPECT_TRUE(portAccessNote(l, allowed).isEmpty());
    }
    CLanguage ru;
    CLanguage en;
    en.setLanguage(1);
    EXPECT_NE(portAccessNote(ru, denied), portAccessNote(en, denied));
}
