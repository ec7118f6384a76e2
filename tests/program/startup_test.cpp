/*
 * Drives CCPL_HL20App::InitInstance end to end with recording fakes. StartupWindows counts splash
 * and main-window runs and probes the lock, FileOpener records opened paths, and ScriptedPrompter
 * records every message shown. Each Start gives a fresh executable and data root plus its own lock
 * folder, so profiles, folders and the lock never leak between rows. The tests pin down
 * command-line parsing, refusal of a second copy, and holding the guard only around the main
 * window. They also cover how a 592-byte settings record is read, checked and written back, how
 * the language is chosen, where folders go and which help page opens.
 */
#include "foundation/file_opener.h"
#include "program/application.h"
#include "program/command_line.h"
#include "program/single_instance.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include <optional>

namespace {

// runSplash snapshots the language object and the settings at the moment the splash would show. It
// then returns splashResult, so a test can make the splash fail.
struct RecordingWindows final : StartupWindows
{
    bool splashResult = true;
    int splashRuns = 0;
    int mainRuns = 0;
    std::optional<Language> splashLanguage; // m_Language at the splash
    int splashSettingsLanguage = -1;        // nLanguage at the splash
    bool guardHeldDuringMain = false;
    QString lockDir;

    bool runSplash(const CCPL_HL20App& app) override
    {
        ++splashRuns;
        splashLanguage = app.m_Language.language();
        splashSettingsLanguage = app.m_Settings.nLanguage;
        return splashResult;
    }
    // A fresh guard on the same lock folder tries a normal acquire while the main window would be
    // running. A refusal proves the application still holds the lock at that point.
    void runMainWindow(CCPL_HL20App&) override
    {
        ++mainRuns;
        SingleInstanceGuard probe(lockDir);
        guardHeldDuringMain = !probe.acquire(false);
    }
};

struct RecordingOpener final : FileOpener
{
    QStringList opened;
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
};

// One start of the program on fresh folders.
struct Start
{
    QTemporaryDir root;
    QTemporaryDir lockDir;
    SingleInstanceGuard guard{lockDir.path()};
    ScriptedPrompter prompter;
    RecordingWindows windows;
    RecordingOpener opener;
    AppPaths paths;
    std::unique_ptr<CCPL_HL20App> app;

    // The application takes guard, prompter, windows and opener by reference. Declaring app last
    // builds those members first and destroys app before them.
    Start()
    {
        windows.lockDir = lockDir.path();
        paths.executableDir = root.filePath("bin");
        paths.dataRoot = root.filePath("data");
        app = std::make_unique<CCPL_HL20App>(paths, guard, prompter, windows, opener);
        // The maker's default language, whatever desktop runs the tests.
        app->desktopLocale = QStringLiteral("ru_RU");
    }
    // Prepends the program name as argv[0], so the rows below list only real arguments.
    bool run(QStringList args = {})
    {
        args.prepend(QStringLiteral("CPL_HLC20"));
        return app->InitInstance(args);
    }
    ProfileFile profile() const { return ProfileFile(paths.profileFile()); }
    // Writes a raw record under [settings] system, creating the data root first because the
    // profile file sits inside it.
    void store(const QByteArray& record)
    {
        QDir().mkpath(paths.dataRoot);
        ASSERT_TRUE(profile().writeBinary("settings", "system", record));
    }
};

// The serialized record of LoadDefaultSettings, which every fallback case below is compared
// against.
QByteArray defaultRecord()
{
    _tagSTRUCT_SETTINGS d;
    LoadDefaultSettings(d);
    return settings_record::serialize(d);
}

} // namespace

// Only an empty command line or a first argument of exactly "-copy" runs, and extra arguments
// after -copy are ignored. Upper case, a leading slash or a missing dash all give the usage
// message.
TEST(Startup, CommandLine)
{
    const struct
    {
        QStringList args;
        bool runs;
    } rows[] = {
        {{}, true},         {{"-copy"}, true},  {{"-copy", "extra", "more"}, true},
        {{"-COPY"}, false}, {{"/copy"}, false}, {{"copy"}, false},
        {{"x"}, false},     {{""}, false},
    };
    for (const auto& r : rows) {
        const std::string name = r.args.join(' ').toStdString();
        Start s;
        // InitInstance returns false on every row, whether the program ran or was refused.
        EXPECT_FALSE(s.run(r.args)) << name;
        EXPECT_EQ(s.windows.splashRuns, r.runs ? 1 : 0) << name;
        EXPECT_EQ(s.windows.mainRuns, r.runs ? 1 : 0) << name;
        if (r.runs) {
            EXPECT_EQ(s.prompter.count(), 0u) << name;
            EXPECT_EQ(s.app->exitCode(), CCPL_HL20App::ExitNormal) << name;
            continue;
        }
        // Refused rows show one untitled Information prompt with no owner, exit with ExitUsage and
        // leave the data root uncreated.
        EXPECT_EQ(s.app->exitCode(), CCPL_HL20App::ExitUsage) << name;
        ASSERT_EQ(s.prompter.count(), 1u) << name;
        const PromptRequest usage = s.prompter.asked().front();
        EXPECT_EQ(usage.text, QStringLiteral("Use:\r\n     CPL_HLC20 [-command]\r\n\r\n"
                                             "Commands:\r\n     -copy : allows you to run "
                                             "multiple copies of the program;\r\n"));
        EXPECT_EQ(usage.caption, QString());
        EXPECT_EQ(usage.icon, PromptIcon::Information);
        EXPECT_FALSE(usage.hasOwner);
        // Nothing else happened: no folders, no profile.
        EXPECT_FALSE(QFileInfo::exists(s.paths.dataRoot)) << name;
    }
}

TEST(Startup, CataloguesAreBuiltWithTheApplicationObject)
{
    Start s;
    // Constructing the application alone fills both catalogues to kAlarmCount and kMeasureCount
    // entries, with no InitInstance call.
    EXPECT_EQ(s.app->m_catalogues.m_arrError.size(), size_t(device_catalogue::kAlarmCount));
    EXPECT_EQ(s.app->m_catalogues.m_arrMeasure.size(), size_t(device_catalogue::kMeasureCount));
    EXPECT_EQ(s.prompter.count(), 0u);
}

TEST(Startup, SecondStartIsRefusedUnlessCopiesAreAllowed)
{
    for (const bool copy : {false, true}) {
        Start s;
        _tagSTRUCT_SETTINGS english;
        LoadDefaultSettings(english);
        english.nLanguage = 1;
        // The stored record selects English (nLanguage 1), so the refusal checked below is the
        // English text.
        s.store(settings_record::serialize(english));
        // This normal acquire on the same lock folder is held through the run. It makes the
        // application's normal start refuse, while a -copy start still runs.
        SingleInstanceGuard running(s.lockDir.path());
        ASSERT_TRUE(running.acquire(false));
        s.run(copy ? QStringList{"-copy"} : QStringList{});
        EXPECT_EQ(s.windows.mainRuns, copy ? 1 : 0);
        if (copy) {
            EXPECT_EQ(s.prompter.count(), 0u);
            continue;
        }
        EXPECT_EQ(s.app->exitCode(), CCPL_HL20App::ExitSecondCopy);
        ASSERT_EQ(s.prompter.count(), 1u);
        const PromptRequest r = s.prompter.asked().front();
        EXPECT_EQ(r.caption, QStringLiteral("CPL_HLC20"));
        EXPECT_EQ(r.text, QStringLiteral("Detected the launch of the second copy. Can not run."));
        EXPECT_EQ(r.icon, PromptIcon::Error);
        EXPECT_FALSE(r.hasOwner);
    }
}

TEST(Startup, GuardIsHeldWhileTheMainWindowRunsAndReleasedAfter)
{
    // For both splash outcomes the lock must be free after run returns; a failed splash skips the
    // main window entirely.
    for (const bool splashOk : {true, false}) {
        Start s;
        s.windows.splashResult = splashOk;
        s.run();
        EXPECT_EQ(s.windows.mainRuns, splashOk ? 1 : 0);
        if (splashOk) {
            EXPECT_TRUE(s.windows.guardHeldDuringMain);
        }
        SingleInstanceGuard next(s.lockDir.path());
        EXPECT_TRUE(next.acquire(false)) << "splash ok: " << splashOk;
    }
}

TEST(Startup, EmptyProfileGetsTheDefaultsWrittenBack)
{
    Start s;
    s.run();
    EXPECT_EQ(settings_record::serialize(s.app->m_Settings), defaultRecord());
    const auto letters = s.profile().readString("settings", "system");
    ASSERT_TRUE(letters.has_value());
    // The profile stores the record as 1184 letters, twice the 592 bytes of the record, and
    // profile_binary::decode turns them back into defaultRecord.
    EXPECT_EQ(letters->size(), 1184);
    EXPECT_EQ(profile_binary::decode(*letters), defaultRecord());
}

TEST(Startup, OnlyARecordOfExactly592BytesIsTaken)
{
    _tagSTRUCT_SETTINGS custom;
    LoadDefaultSettings(custom);
    custom.nTimeout = 777;
    const QByteArray good = settings_record::serialize(custom);
    const struct
    {
        const char* name;
        QByteArray stored;
        bool kept;
    } rows[] = {
        {"592 bytes", good, true},
        {"591 bytes", good.left(591), false},
        {"593 bytes", good + '\0', false},
        {"1 byte", good.left(1), false},
    };
    for (const auto& r : rows) {
        Start s;
        s.store(r.stored);
        s.run();
        // Only the exact length keeps nTimeout at 777. Every other length falls back to the
        // defaults, where nTimeout is 500, and the defaults are written over the stored value.
        EXPECT_EQ(s.app->m_Settings.nTimeout, r.kept ? 777 : 500) << r.name;
        EXPECT_EQ(s.profile().readBinary("settings", "system"), r.kept ? good : defaultRecord())
            << r.name;
    }
}

TEST(Startup, UnreadableStoredValueIsReplacedByTheDefaults)
{
    Start s;
    QDir().mkpath(s.paths.dataRoot);
    QFile f(s.paths.profileFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1182 'A' plus "ZZ" make 1184 letters, the length of a valid value, yet the test expects it
    // to be replaced by the defaults. The unrelated [keep] section must survive the rewrite.
    f.write("[settings]\r\nsystem=" + QByteArray(1182, 'A') + "ZZ\r\n[keep]\r\nme=1\r\n");
    f.close();
    s.run();
    EXPECT_EQ(s.profile().readBinary("settings", "system"), defaultRecord());
    EXPECT_EQ(s.profile().readString("keep", "me"), QStringLiteral("1"));
}

// With no stored profile, the desktop locale picks the language: ru_RU gives Russian, while en_GB
// and de_DE give English. A stored record wins over the locale, as en_US with a stored 0 gives
// Russian.
TEST(Startup, ANewProfileSpeaksTheDesktopsLanguage)
{
    const struct
    {
        const char* locale;
        std::optional<int32_t> stored; // a profile of this language exists
        Language language;
        const char* refusal; // what a second copy is told
    } rows[] = {
        {"ru_RU", std::nullopt, Language::Russian,
         "Обнаружен запуск второй копии программы. Запуск невозможен."},
        {"en_GB", std::nullopt, Language::English,
         "Detected the launch of the second copy. Can not run."},
        {"de_DE", std::nullopt, Language::English,
         "Detected the launch of the second copy. Can not run."},
        {"en_US", 0, Language::Russian,
         "Обнаружен запуск второй копии программы. Запуск невозможен."},
        {"ru_UA", 1, Language::English, "Detected the launch of the second copy. Can not run."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.locale);
        Start s;
        s.app->desktopLocale = QString::fromLatin1(r.locale);
        if (r.stored) {
            _tagSTRUCT_SETTINGS st;
            LoadDefaultSettings(st);
            st.nLanguage = *r.stored;
            s.store(settings_record::serialize(st));
        }
        {
            // While another copy runs: refused in the profile's language.
            SingleInstanceGuard running(s.lockDir.path());
            // The refusal comes from the first InitInstance on this Start, and its text shows the
            // language is settled before the lock check. Once the inner block releases the guard,
            // the second run reaches the splash.
            ASSERT_TRUE(running.acquire(false));
            s.run();
            ASSERT_EQ(s.prompter.count(), 1u);
            EXPECT_EQ(s.prompter.asked().front().text, QString::fromUtf8(r.refusal));
        }
        s.run();
        EXPECT_EQ(s.windows.splashLanguage, r.language);
        // Reading the record back shows that the chosen language is saved for the next start.
        _tagSTRUCT_SETTINGS back{};
        ASSERT_TRUE(
            settings_record::deserialize(*s.profile().readBinary("settings", "system"), back));
        EXPECT_EQ(back.nLanguage, int32_t(r.language)) << "what the next start reads";
    }
}

// A stored 1 means English and every other value means Russian. m_Settings.nLanguage keeps the
// stored value as it is, so 7 stays 7.
TEST(Startup, LanguageRule)
{
    const struct
    {
        int32_t stored;
        Language language;
    } rows[] = {{0, Language::Russian},
                {1, Language::English},
                {2, Language::Russian},
                {7, Language::Russian},
                {-1, Language::Russian}};
    for (const auto& r : rows) {
        _tagSTRUCT_SETTINGS st;
        LoadDefaultSettings(st);
        st.nLanguage = r.stored;
        Start s;
        s.store(settings_record::serialize(st));
        s.run();
        EXPECT_EQ(s.windows.splashLanguage, r.language) << r.stored;
        EXPECT_EQ(s.windows.splashSettingsLanguage, r.stored) << "the record keeps what it had";
    }
}

// The working folder is switched elsewhere during the run and must stay empty, so hlc_settings,
// hlc_db and CPL_HLC20.INI must all land under the data root.
TEST(Startup, FoldersAreCreatedInTheDataRootWhateverTheWorkingFolder)
{
    Start s;
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    s.run();
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo(s.paths.dataRoot + "/hlc_settings").isDir());
    EXPECT_TRUE(QFileInfo(s.paths.dataRoot + "/hlc_db").isDir());
    EXPECT_TRUE(QFileInfo::exists(s.paths.dataRoot + "/CPL_HLC20.INI"));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(Startup, FolderThatCannotBeCreatedIsIgnored)
{
    Start s;
    // The data root is a plain file: no folders, no profile, still runs.
    QFile blocker(s.paths.dataRoot);
    // A plain file at the data root path makes folder and profile creation fail. The run still
    // reaches the main window, prompts nothing and uses the defaults.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.run();
    EXPECT_EQ(s.windows.mainRuns, 1);
    EXPECT_EQ(s.prompter.count(), 0u);
    EXPECT_EQ(settings_record::serialize(s.app->m_Settings), defaultRecord());
}

// A given HLC20_HOME wins, and a relative one is made absolute against the current folder at the
// time of the call. With no HLC20_HOME, a writable executable folder is used, and a missing one
// falls back to the user folder. Every result passes through QDir::cleanPath.
TEST(DataRoot, Resolution)
{
    QTemporaryDir tmp;
    const QString exe = tmp.filePath("bin");
    QDir().mkpath(exe);
    const QString user = tmp.filePath("user");
    const QString cwd = QDir::currentPath();
    const struct
    {
        const char* name;
        QString exeDir;
        QString home;
        QString expected;
    } rows[] = {
        {"HLC20_HOME wins", exe, tmp.filePath("home"), tmp.filePath("home")},
        {"relative HLC20_HOME is fixed now", exe, "rel/home", cwd + "/rel/home"},
        {"writable executable folder", exe, QString(), exe},
        {"executable folder missing", tmp.filePath("gone"), QString(), user},
    };
    for (const auto& r : rows) {
        const AppPaths p = resolveAppPaths(r.exeDir, r.home, user);
        EXPECT_EQ(p.dataRoot, QDir::cleanPath(r.expected)) << r.name;
        EXPECT_EQ(p.profileFile(), QDir::cleanPath(r.expected) + "/CPL_HLC20.INI") << r.name;
    }
}

// The page is opened from the executable folder, and the language index chooses it: 1 opens
// help_en.html, while 0 and 2 open help_ru.html.
TEST(Startup, HelpOpensThePageOfTheLanguage)
{
    const struct
    {
        int32_t language;
        const char* page;
    } rows[] = {{0, "help_ru.html"}, {1, "help_en.html"}, {2, "help_ru.html"}};
    for (const auto& r : rows) {
        Start s;
        s.app->m_Settings.nLanguage = r.language;
        s.app->OnHelp();
        EXPECT_EQ(s.opener.opened, QStringList{s.paths.executableDir + "/" + r.page});
        // The build puts our pages beside the program.
        EXPECT_TRUE(QFile::exists(QStringLiteral(HLC_PROGRAM_DIR "/") + r.page)) << r.page;
    }
}
