#include "program/application.h"

#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "foundation/port_access.h"
#include "foundation/prompter.h"
#include "foundation/temporary_file.h"
#include "program/command_line.h"
#include "program/single_instance.h"

#include <QDir>
#include <QLocale>
#include <clocale>
#include <cstring>

CCPL_HL20App::CCPL_HL20App(AppPaths paths, SingleInstanceGuard& guard, Prompter& prompter,
                           StartupWindows& windows, FileOpener& opener)
    : m_paths(std::move(paths)), m_profile(m_paths.profileFile()), m_guard(guard),
      m_prompter(prompter), m_windows(windows), m_opener(opener)
{
    ::LoadDefaultSettings(m_Settings);
    BuildDeviceCatalogues(m_catalogues, m_prompter);
    desktopLocale = QLocale::system().name();
}

namespace {

// 0 (Russian) for a Russian desktop, 1 (English) for any other.
int32_t languageOfLocale(const QString& locale)
{
    return locale.startsWith(QLatin1String("ru")) ? 0 : 1;
}

} // namespace

bool CCPL_HL20App::InitInstance(const QStringList& arguments)
{
    // Numbers and dates in the C library's formatting follow the user.
    std::setlocale(LC_ALL, "");

    const CommandLine cmd = parseCommandLine(arguments);
    if (!cmd.proceed) {
        PromptRequest usage;
        usage.text = usageText();
        usage.icon = PromptIcon::Information;
        usage.hasOwner = false;
        m_prompter.ask(usage);
        m_exitCode = ExitUsage;
        return false;
    }

    if (!m_guard.acquire(cmd.allowCopies)) {
        // In the language the running copy speaks: its profile's (read
        // only, the other copy owns it), or the desktop's for none.
        _tagSTRUCT_SETTINGS stored{};
        const auto bytes =
            m_profile.readBinary(QString::fromUtf16(settings_record::kProfileSection),
                                 QString::fromUtf16(settings_record::kSettingsEntry));
        CLanguage language;
        language.setLanguage(bytes && settings_record::deserialize(*bytes, stored)
                                 ? stored.nLanguage
                                 : languageOfLocale(desktopLocale));
        PromptRequest refused;
        refused.caption = QStringLiteral("CPL_HLC20");
        refused.text = language.text(text_id::kSecondCopy);
        refused.icon = PromptIcon::Error;
        refused.hasOwner = false;
        m_prompter.ask(refused);
        m_exitCode = ExitSecondCopy;
        return false;
    }

    createDataFolders(m_paths);
    // A recorder killed while it made a day file leaves its temporary file.
    temporary_file::removeStale(m_paths.databaseDir());
    loadSettings();

    // Any stored index but English's leaves the texts in Russian.
    m_Language.setLanguage(languageOf(m_Settings.nLanguage));

    if (m_windows.runSplash(*this))
        m_windows.runMainWindow(*this);

    m_guard.release();
    m_exitCode = ExitNormal;
    return false;
}

void CCPL_HL20App::loadSettings()
{
    const auto stored = m_profile.readBinary(QString::fromUtf16(settings_record::kProfileSection),
                                             QString::fromUtf16(settings_record::kSettingsEntry));
    // Only a record of exactly the stored size is taken; anything else is
    // replaced by the defaults, which are written back at once.
    if (stored && settings_record::deserialize(*stored, m_Settings))
        return;
    LoadDefaultSettings();
    // A new profile speaks the desktop's language; an existing one keeps its own.
    if (!stored)
        m_Settings.nLanguage = languageOfLocale(desktopLocale);
    if (!SaveSettings()) {
        const int reason = m_profile.lastWriteError();
        qWarning("%s: the default settings could not be written: %s",
                 qPrintable(QDir::toNativeSeparators(m_profile.path())),
                 reason != 0 ? std::strerror(reason) : "reason unknown");
    }
}

void CCPL_HL20App::LoadDefaultSettings()
{
    ::LoadDefaultSettings(m_Settings);
}

bool CCPL_HL20App::SaveSettings()
{
    return m_profile.writeBinary(QString::fromUtf16(settings_record::kProfileSection),
                                 QString::fromUtf16(settings_record::kSettingsEntry),
                                 settings_record::serialize(m_Settings));
}

QString CCPL_HL20App::helpFilePath() const
{
    return m_paths.helpFolder() + (languageOf(m_Settings.nLanguage) == Language::English
                                       ? QStringLiteral("/help_en.html")
                                       : QStringLiteral("/help_ru.html"));
}

void CCPL_HL20App::OnHelp()
{
    m_opener.open(helpFilePath());
}
