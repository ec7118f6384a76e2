// The demonstration's profile: what it points the panel at, what it keeps of
// an existing profile, and the tool's answers to a wrong command line.

#include "database/database_options.h"
#include "demo/demo_profile.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the demo profile tool as a separate process and reads back the profile file it writes. The
// tests cover a new profile pointed at a TCP simulator, an existing profile whose other entries
// must survive, the serial line option and the --record option. A parameterized suite feeds the
// tool wrong command lines and expects an exit code with no file written. Tests that run the tool
// twice on one path rely on the second run reading what the first one wrote.
const QString kSection = QString::fromUtf16(settings_record::kProfileSection);
const QString kEntry = QString::fromUtf16(settings_record::kSettingsEntry);

// Returns the tool's exit code, or -1 when it runs past 60 seconds or ends abnormally, so a hang
// or crash never matches an expected 0, 1 or 2.
int runTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(HLC_DEMO_PROFILE), args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A missing entry or a record that fails to deserialize fails the test but still returns the
// zero-initialized struct, so the checks that follow compare against zeros.
_tagSTRUCT_SETTINGS stored(const QString& path)
{
    ProfileFile profile(path);
    _tagSTRUCT_SETTINGS s{};
    const auto bytes = profile.readBinary(kSection, kEntry);
    EXPECT_TRUE(bytes && settings_record::deserialize(*bytes, s));
    return s;
}

TEST(DemoProfile, NewProfileConnectsToTheSimulatorInTheLanguageAsked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    ASSERT_EQ(runTool({path, QStringLiteral("5021"), QStringLiteral("en")}), 0);

    const _tagSTRUCT_SETTINGS s = stored(path);
    _tagSTRUCT_SETTINGS defaults{};
    // Defaults are built separately so that fields the tool does not set can be checked to stay at
    // their default values.
    LoadDefaultSettings(defaults);
    EXPECT_TRUE(settings_record::usesTcp(s));
    EXPECT_EQ(s.dwIpAddress, 0x7F000001u);
    EXPECT_EQ(s.nTcpPort, 5021);
    EXPECT_EQ(s.bAutoConnect, 1);
    // "en" is stored as 1; the serial test shows "ru" stored as 0.
    EXPECT_EQ(s.nLanguage, 1);
    EXPECT_EQ(s.crBackground, defaults.crBackground);
    EXPECT_EQ(s.nAttempts, defaults.nAttempts);
}

TEST(DemoProfile, ExistingProfileKeepsTheOperatorsChoices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    _tagSTRUCT_SETTINGS mine{};
    LoadDefaultSettings(mine);
    // These are the operator's choices the tool must keep; nTcpPort is set only so the command
    // line's port can be seen replacing it.
    mine.crBackground = 0x00112233;
    mine.nLanguage = 0;
    mine.nUpdateRate = 4;
    mine.nTcpPort = 502;
    {
        ProfileFile profile(path);
        ASSERT_TRUE(profile.writeBinary(kSection, kEntry, settings_record::serialize(mine)));
        // An unrelated section beside the settings record shows that the tool rewrites its own
        // entry and leaves the rest of the file alone.
        ASSERT_TRUE(profile.writeString(QStringLiteral("other"), QStringLiteral("key"),
                                        QStringLiteral("kept")));
    }
    // Without a language the stored one stays; a language asked for on a
    // later run replaces it, and nothing else changes.
    ASSERT_EQ(runTool({path, QStringLiteral("40000")}), 0);
    EXPECT_EQ(stored(path).nLanguage, 0);
    ASSERT_EQ(runTool({path, QStringLiteral("40000"), QStringLiteral("en")}), 0);

    const _tagSTRUCT_SETTINGS s = stored(path);
    EXPECT_EQ(s.crBackground, 0x00112233u);
    EXPECT_EQ(s.nLanguage, 1);
    EXPECT_EQ(s.nUpdateRate, 4);
    // The command line's port replaces the stored 502, and auto-connect is switched on even though
    // the stored record had its own value.
    EXPECT_EQ(s.nTcpPort, 40000);
    EXPECT_EQ(s.bAutoConnect, 1);
    EXPECT_TRUE(settings_record::usesTcp(s));
    EXPECT_EQ(ProfileFile(path).readString(QStringLiteral("other"), QStringLiteral("key")),
              QStringLiteral("kept"));
}

// ./run.sh --serial: the simulator's paced line at its own settings.
TEST(DemoProfile, SerialDemoConnectsOverTheSimulatorsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    const QString line = dir.filePath(QStringLiteral("hlc20-line"));
    // The test never creates the line file; the check below expects its path to be stored as
    // given.
    ASSERT_EQ(runTool({path, QStringLiteral("--serial"), line, QStringLiteral("ru")}), 0);

    const _tagSTRUCT_SETTINGS s = stored(path);
    EXPECT_FALSE(settings_record::usesTcp(s));
    EXPECT_EQ(settings_record::portName(s), line);
    // 9600 bit/s, 8 data bits, no parity, 2 stop bits, RTU.
    EXPECT_EQ(s.nBaudRate, 0);
    EXPECT_EQ(s.nDataBits, 1);
    EXPECT_EQ(s.nParity, 0);
    EXPECT_EQ(s.nStopBits, 1);
    EXPECT_EQ(s.nProtocol, 0);
    EXPECT_EQ(s.bAutoConnect, 1);
    EXPECT_EQ(s.nLanguage, 0);

    // Back to TCP on a later run.
    ASSERT_EQ(runTool({path, QStringLiteral("5021")}), 0);
    // Given only a port, the tool switches a serial profile back to TCP.
    EXPECT_TRUE(settings_record::usesTcp(stored(path)));
}

TEST(DemoProfile, RecordSwitchesOnRecordingFromTheStartAndKeepsTheRecordersChoices)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.INI"));
    ASSERT_EQ(runTool({fresh, QStringLiteral("5021")}), 0);
    ProfileFile freshProfile(fresh);
    // A profile made without --record leaves recording off, so the recording seen below comes from
    // the flag rather than from a default.
    EXPECT_EQ(database_options::load(freshProfile).autoRecord, 0u);

    const QString path = dir.filePath(QStringLiteral("CPL_HLC20.INI"));
    DatabaseOptions mine;
    mine.interval = 5;
    // The interval and one series colour stand for the recorder's own choices, which --record must
    // not touch.
    mine.seriesColors[2] = 0x00123456;
    {
        ProfileFile profile(path);
        ASSERT_TRUE(database_options::save(profile, mine));
    }
    ASSERT_EQ(runTool({path, QStringLiteral("5021"), QStringLiteral("--record")}), 0);

    ProfileFile profile(path);
    DatabaseOptions expected = mine;
    expected.autoRecord = 1;
    // Whole-struct equality allows only autoRecord to differ from what was saved.
    EXPECT_EQ(database_options::load(profile), expected);
    EXPECT_EQ(stored(path).bAutoConnect, 1);
}

// One refused command line: a name that becomes the test's name, arguments in which "@" stands for
// the temporary folder, and the expected exit code.
struct BadCall
{
    const char* name;
    QStringList args;
    int exitCode;
};

class DemoProfileCommandLine : public ::testing::TestWithParam<BadCall>
{
};

TEST_P(DemoProfileCommandLine, RefusesWithoutWriting)
{
    QTemporaryDir dir;
    QStringList args = GetParam().args;
    // Each case gets its own fresh folder, so the check below cannot see a file left behind by
    // another case.
    args.replaceInStrings(QStringLiteral("@"), dir.path());
    EXPECT_EQ(runTool(args), GetParam().exitCode);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("p.ini"))));
}

// Malformed arguments end with 2, while a profile in a folder that does not exist ends with 1; the
// port cases probe 0, 65536 and a trailing non-digit.
INSTANTIATE_TEST_SUITE_P(
    Calls, DemoProfileCommandLine,
    ::testing::Values(BadCall{"NoPort", {"@/p.ini"}, 2}, BadCall{"PortZero", {"@/p.ini", "0"}, 2},
                      BadCall{"PortTooLarge", {"@/p.ini", "65536"}, 2},
                      BadCall{"PortNotANumber", {"@/p.ini", "50x"}, 2},
                      BadCall{"UnknownLanguage", {"@/p.ini", "5020", "de"}, 2},
                      BadCall{"TooMany", {"@/p.ini", "5020", "en", "x"}, 2},
                      BadCall{"FolderMissing", {"@/missing/p.ini", "5020"}, 1},
                      BadCall{"SerialWithoutPath", {"@/p.ini", "--serial"}, 2},
                      BadCall{"SerialEmptyPath", {"@/p.ini", "--serial", ""}, 2},
                      BadCall{"SerialUnknownLanguage", {"@/p.ini", "--serial", "@/l", "de"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
