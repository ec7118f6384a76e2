#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "support/log_lines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString fixture(const char* name)
{
    return QStringLiteral(HLC_FIXTURES_DIR "/profile/") + QLatin1String(name);
}

QByteArray utf16File(const QString& text)
{
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray utf16BeFile(const QString& text)
{
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return bytes;
}

} // namespace

TEST(ProfileBinary, TwoLettersPerByteLowNibbleFirst)
{
    const struct
    {
        const char* hex;
        const char* letters;
    } rows[] = {
        {"00", "AA"}, {"0f", "PA"}, {"f0", "AP"}, {"12", "CB"}, {"a5", "FK"}, {"00ff7f", "AAPPPH"},
    };
    for (const auto& r : rows) {
        const QByteArray bytes = QByteArray::fromHex(r.hex);
        EXPECT_EQ(profile_binary::encode(bytes), QLatin1String(r.letters)) << r.hex;
        EXPECT_EQ(profile_binary::decode(QString::fromLatin1(r.letters)), bytes) << r.letters;
    }
}

TEST(ProfileBinary, MalformedLettersAreUnreadable)
{
    for (const QString& bad : {QString(), QStringLiteral("A"), QStringLiteral("AAA"),
                               QStringLiteral("AQ"), QStringLiteral("aa"), QStringLiteral("A@"),
                               QStringLiteral("AA B"), QStringLiteral("ÀA")}) {
        EXPECT_FALSE(profile_binary::decode(bad).has_value()) << bad.toStdString();
    }
}

// What operators and other programs make of the file: every row must still
// give the value 0x12 for settings/system, or nothing where it has none.
TEST(ProfileText, ReadsHandEditedFiles)
{
    const struct
    {
        const char* name;
        QByteArray file;
        bool found;
    } rows[] = {
        {"CR LF lines", "[settings]\r\nsystem=CB\r\n", true},
        {"LF lines", "[settings]\nsystem=CB\n", true},
        {"no final line end", "[settings]\nsystem=CB", true},
        {"blanks", "  [ settings ]  \n\t system \t=  CB  \n", true},
        {"letter case", "[SETTINGS]\nSyStEm=CB\n", true},
        {"quoted", "[settings]\nsystem=\"CB\"\n", true},
        {"first of two keys", "[settings]\nsystem=CB\nsystem=DD\n", true},
        {"after other sections", "[a]\nsystem=DD\n[settings]\nx=1\nsystem=CB\n[b]\n", true},
        {"UTF-8 with mark", "\xEF\xBB\xBF[settings]\r\nsystem=CB\r\n", true},
        {"UTF-16LE with mark", utf16File(QStringLiteral("[settings]\r\nsystem=CB\r\n")), true},
        {"UTF-16BE with mark", utf16BeFile(QStringLiteral("[settings]\r\nsystem=CB\r\n")), true},
        {"key in another section", "[other]\nsystem=CB\n", false},
        {"key before any section", "system=CB\n[settings]\n", false},
        {"commented out", "[settings]\n;system=CB\n", false},
        {"empty file", "", false},
        {"binary junk", QByteArray("\x00\x01[\xff\xfe=\n", 7), false},
    };
    for (const auto& r : rows) {
        const auto v = ProfileText::parse(r.file).value(u"settings", u"system");
        ASSERT_EQ(v.has_value(), r.found) << r.name;
        if (r.found) {
            EXPECT_EQ(profile_binary::decode(*v), QByteArray("\x12")) << r.name;
        }
    }
}

class ProfileFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("CPL_HLC20.INI")); }
};

TEST_F(ProfileFileTest, NewProfileIsWrittenInTheWindowsLayout)
{
    ProfileFile profile(path());
    EXPECT_FALSE(profile.readBinary("settings", "system").has_value());
    ASSERT_TRUE(profile.writeBinary("settings", "system", QByteArray::fromHex("12ff")));
    ASSERT_TRUE(profile.writeBinary("settings", "pdb", QByteArray::fromHex("00")));
    ASSERT_TRUE(profile.writeBinary("settings", "system", QByteArray::fromHex("a5")));
    EXPECT_EQ(readAll(path()), QByteArray("[settings]\r\nsystem=FK\r\npdb=AA\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"CPL_HLC20.INI"})
        << "no temporary file may stay behind";
}

TEST_F(ProfileFileTest, ForeignSectionsKeysAndLinesSurviveASave)
{
    // An 8-bit file in another code page (the bytes of "Заметки" in
    // Windows-1251), comments, blank lines and keys we do not know.
    const QByteArray before = "; written by hand\r\n"
                              "[\xc7\xe0\xec\xe5\xf2\xea\xe8]\r\n"
                              "note = keep me \r\n"
                              "\r\n"
                              "[Settings]\r\n"
                              "window=1,2,3\r\n"
                              "SYSTEM = AA\r\n"
                              "\r\n"
                              "[recent]\n"
                              "file1=C:\\data\\x.hlc20\n";
    writeAll(path(), before);
    ProfileFile profile(path());
    ASSERT_TRUE(profile.writeBinary("settings", "system", QByteArray::fromHex("12")));
    ASSERT_TRUE(profile.writeBinary("settings", "pdb", QByteArray::fromHex("34")));
    ASSERT_TRUE(profile.writeString("other", "k", "v"));
    EXPECT_EQ(readAll(path()), QByteArray("; written by hand\r\n"
                                          "[\xc7\xe0\xec\xe5\xf2\xea\xe8]\r\n"
                                          "note = keep me \r\n"
                                          "\r\n"
                                          "[Settings]\r\n"
                                          "window=1,2,3\r\n"
                                          "SYSTEM=CB\r\n"
                                          "pdb=ED\r\n"
                                          "\r\n"
                                          "[recent]\r\n"
                                          "file1=C:\\data\\x.hlc20\r\n"
                                          "[other]\r\n"
                                          "k=v\r\n"));
}

TEST_F(ProfileFileTest, WindowsProfileLoadsAndOursMatchesItByteForByte)
{
    ProfileFile windows(fixture("windows_ansi.INI"));
    const auto record = windows.readBinary("settings", "system");
    ASSERT_TRUE(record.has_value());
    _tagSTRUCT_SETTINGS s;
    ASSERT_TRUE(settings_record::deserialize(*record, s));
    EXPECT_EQ(s.crBackground, 0x00C0C0C0u);
    EXPECT_EQ(s.nDeviceAddress, 7);
    EXPECT_EQ(s.nTcpPort, 1502);
    EXPECT_EQ(s.dwIpAddress, 0xC0A8010Au);
    EXPECT_EQ(settings_record::portName(s), QStringLiteral("COM3"));
    EXPECT_EQ(s.nTimeout, 1000);
    EXPECT_EQ(s.nAttempts, 5);
    EXPECT_EQ(s.nUpdateRate, 3);
    EXPECT_EQ(s.nLanguage, 1);
    const auto pdb = windows.readBinary("settings", "pdb");
    ASSERT_TRUE(pdb.has_value());
    EXPECT_EQ(*pdb, QByteArray::fromHex("3c00000001000000ff00807f"));

    // Written by us from scratch, the same values give the very same file.
    ProfileFile ours(path());
    ASSERT_TRUE(ours.writeBinary("settings", "system", settings_record::serialize(s)));
    ASSERT_TRUE(ours.writeBinary("settings", "pdb", *pdb));
    EXPECT_EQ(readAll(path()), readAll(fixture("windows_ansi.INI")));
}

TEST_F(ProfileFileTest, UnicodeProfileStaysUnicodeWithItsOtherSections)
{
    ASSERT_TRUE(QFile::copy(fixture("windows_unicode.INI"), path()));
    ProfileFile profile(path());
    const auto record = profile.readBinary("settings", "system");
    ASSERT_TRUE(record.has_value());
    _tagSTRUCT_SETTINGS s;
    ASSERT_TRUE(settings_record::deserialize(*record, s));
    EXPECT_EQ(settings_record::portName(s), QStringLiteral("COM3"));

    s.nDeviceAddress = 9;
    ASSERT_TRUE(profile.writeBinary("settings", "system", settings_record::serialize(s)));
    const QByteArray after = readAll(path());
    ASSERT_TRUE(after.startsWith("\xFF\xFE"));
    const ProfileText text = ProfileText::parse(after);
    EXPECT_EQ(text.encoding(), ProfileText::Encoding::Utf16Le);
    EXPECT_EQ(text.value(u"Заметки", u"Оператор"), QStringLiteral("Иванов"));
    _tagSTRUCT_SETTINGS back;
    ASSERT_TRUE(settings_record::deserialize(*profile.readBinary("settings", "system"), back));
    EXPECT_EQ(back.nDeviceAddress, 9);
    // Only the changed value differs: same length, same foreign tail.
    const QByteArray before = readAll(fixture("windows_unicode.INI"));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.right(60), before.right(60));
}

TEST_F(ProfileFileTest, BadLettersReadAsMissing)
{
    writeAll(path(), "[settings]\r\nsystem=ABCQ\r\npdb=ABC\r\n");
    ProfileFile profile(path());
    EXPECT_FALSE(profile.readBinary("settings", "system").has_value());
    EXPECT_FALSE(profile.readBinary("settings", "pdb").has_value());
}

TEST_F(ProfileFileTest, WhatCannotBeWrittenIsRefusedAndNothingChanges)
{
    // A folder where the profile should be: nothing to read, nothing written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("CPL_HLC20.INI"));
    ProfileFile folder(path());
    EXPECT_FALSE(folder.readBinary("settings", "system").has_value());
    EXPECT_FALSE(folder.writeBinary("settings", "system", "x"));
    EXPECT_TRUE(QFileInfo(path()).isDir());

    ProfileFile missingFolder(dir.filePath("no/such/folder/CPL_HLC20.INI"));
    EXPECT_FALSE(missingFolder.writeBinary("settings", "system", "x"));

    // Values that would break the line layout are refused.
    const QString other = dir.filePath("other.INI");
    writeAll(other, "[settings]\r\nsystem=AA\r\n");
    ProfileFile profile(other);
    EXPECT_FALSE(profile.writeString("settings", "system", "AA\r\n[evil]"));
    EXPECT_FALSE(profile.writeString("settings", "a=b", "1"));
    EXPECT_FALSE(profile.writeString("set]tings", "a", "1"));
    EXPECT_EQ(readAll(other), QByteArray("[settings]\r\nsystem=AA\r\n"));
}

// A Unicode profile is written back in its own encoding with every byte the
// save did not change, a second byte-order mark included.
TEST_F(ProfileFileTest, UnicodeFilesKeepEveryLineASaveDoesNotTouch)
{
    const QString text =
        QStringLiteral("[Заметки]\r\nОператор=Иванов\r\n[settings]\r\nsystem=CB\r\n");
    const QString added = QStringLiteral("[other]\r\nk=v\r\n");
    const struct
    {
        const char* name;
        QByteArray before;
        QByteArray after;
    } rows[] = {
        {"UTF-16BE", utf16BeFile(text), utf16BeFile(text + added)},
        {"UTF-16LE, two marks", utf16File(QChar(0xFEFF) + text),
         utf16File(QChar(0xFEFF) + text + added)},
        {"UTF-8, two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8(),
         "\xEF\xBB\xBF\xEF\xBB\xBF" + (text + added).toUtf8()},
    };
    for (const auto& r : rows) {
        writeAll(path(), r.before);
        ProfileFile profile(path());
        EXPECT_EQ(profile.readBinary("settings", "system"), QByteArray("\x12")) << r.name;
        ASSERT_TRUE(profile.writeString("other", "k", "v")) << r.name;
        EXPECT_EQ(readAll(path()), r.after) << r.name;
    }
}

// What cannot be read as it stands is not used and never rewritten; the log
// says so once per file, however often the program asks.
TEST_F(ProfileFileTest, FilesThatCannotBeReadWholeAreLeftUntouched)
{
    const QByteArray profileText = "[settings]\r\nsystem=CB\r\n";
    const QByteArray overCap = profileText + QByteArray(ProfileFile::kMaxSize, ';');
    const struct
    {
        const char* name;
        QByteArray file;
        int reason; // what a refused save tells the operator
    } rows[] = {
        {"over the size limit", overCap.left(ProfileFile::kMaxSize + 1), EFBIG},
        {"UTF-16LE of odd length", utf16File(QString::fromLatin1(profileText)) + 'x', EILSEQ},
        {"UTF-16BE of odd length", utf16BeFile(QString::fromLatin1(profileText)) + 'x', EILSEQ},
        {"UTF-8 with a broken sequence", "\xEF\xBB\xBF" + profileText + "note=\xC3\x28\r\n",
         EILSEQ},
    };
    for (const auto& r : rows) {
        writeAll(path(), r.file);
        LogLines log;
        ProfileFile profile(path());
        EXPECT_FALSE(profile.readBinary("settings", "system").has_value()) << r.name;
        EXPECT_FALSE(profile.writeBinary("settings", "system", "\x34")) << r.name;
        EXPECT_EQ(profile.lastWriteError(), r.reason) << r.name;
        EXPECT_FALSE(profile.readBinary("settings", "system").has_value()) << r.name;
        EXPECT_EQ(readAll(path()), r.file) << r.name;
        ASSERT_EQ(log.lines().size(), 1) << r.name;
        EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("CPL_HLC20.INI"))) << r.name;
    }

    // A file of exactly the limit is still a profile.
    writeAll(path(), overCap.left(ProfileFile::kMaxSize));
    LogLines log;
    EXPECT_EQ(ProfileFile(path()).readBinary("settings", "system"), QByteArray("\x12"));
    EXPECT_TRUE(log.lines().isEmpty());
}

// Whatever somebody put at the profile's name is looked at without waiting
// (a pipe would hold the start-up until somebody writes into it), named on
// the log, refused as the reason of a save, and left where it is.
TEST_F(ProfileFileTest, WhatIsNoFileInThePlaceOfTheProfileIsNamedAndNotWaitedFor)
{
    const QByteArray native = QFile::encodeName(path());
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct
    {
        const char* name;
        std::function<bool()> make;
        int reason;
    } rows[] = {
        {"a folder", [&] { return QDir().mkdir(path()); }, EISDIR},
        {"a pipe", [&] { return ::mkfifo(native.constData(), 0600) == 0; }, EINVAL},
        {"a link to a pipe", [&] { return QFile::link(pipe, path()); }, EINVAL},
        {"a link to a device that never ends",
         [&] { return QFile::link(QStringLiteral("/dev/zero"), path()); }, EINVAL},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.make());
        struct stat before;
        ASSERT_EQ(::lstat(native.constData(), &before), 0);
        LogLines log;
        ProfileFile profile(path());
        EXPECT_FALSE(profile.readBinary("settings", "system").has_value());
        EXPECT_FALSE(profile.writeBinary("settings", "system", "\x34"));
        EXPECT_EQ(profile.lastWriteError(), r.reason);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines()[0].contains(QDir::toNativeSeparators(path())));
        struct stat after;
        ASSERT_EQ(::lstat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        ASSERT_TRUE(::rmdir(native.constData()) == 0 || ::unlink(native.constData()) == 0);
    }
}
