/*
 * Builds the panel's settings record for the demonstration and stores it in a profile file.
 * `write` reads any stored record and keeps it only when it deserializes. It then passes that
 * record, the link and the language to `settingsFor` and writes the result back. The recorder
 * options change only after that write succeeded, and any failed write is reported through
 * `error`.
 */
#include "demo/demo_profile.h"

#include "database/database_options.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"

namespace demo_profile {

namespace {

constexpr uint32_t kLoopback = 0x7F000001; // 127.0.0.1, first octet highest

} // namespace

_tagSTRUCT_SETTINGS settingsFor(const std::optional<_tagSTRUCT_SETTINGS>& existing,
                                const DemoLink& link, std::optional<int> language)
{
    _tagSTRUCT_SETTINGS s{};
    // A stored record keeps its other fields; only the language (when asked), the link fields and
    // the automatic connect are overwritten below.
    if (existing) {
        s = *existing;
    } else {
        LoadDefaultSettings(s);
        s.nLanguage = int32_t(Language::Russian);
    }
    if (language)
        s.nLanguage = int32_t(languageOf(*language));
    // An empty serial path selects Modbus/TCP. The TCP branch leaves any stored line settings as
    // they were, and the serial branch leaves the stored IP address and TCP port.
    if (link.serialPath.isEmpty()) {
        settings_record::setPortName(s, QString::fromUtf16(settings_record::kModbusTcpPort));
        s.dwIpAddress = kLoopback;
        s.nTcpPort = link.tcpPort;
    } else {
        // The line settings by the indexes COM_Setup takes.
        settings_record::setPortName(s, link.serialPath);
        s.nBaudRate = 0; // 9600 bit/s
        s.nDataBits = 1; // 8
        s.nParity = 0;   // none
        s.nStopBits = 1; // 2
        s.nProtocol = 0; // RTU
    }
    s.bAutoConnect = 1;
    return s;
}

bool write(const QString& path, const DemoLink& link, std::optional<int> language,
           bool recordFromStart, QString* error, _tagSTRUCT_SETTINGS* written)
{
    ProfileFile profile(path);
    const QString section = QString::fromUtf16(settings_record::kProfileSection);
    const QString entry = QString::fromUtf16(settings_record::kSettingsEntry);

    std::optional<_tagSTRUCT_SETTINGS> existing;
    if (const auto stored = profile.readBinary(section, entry)) {
        _tagSTRUCT_SETTINGS s{};
        if (settings_record::deserialize(*stored, s))
            existing = s;
    }
    const _tagSTRUCT_SETTINGS s = settingsFor(existing, link, language);
    bool saved = profile.writeBinary(section, entry, settings_record::serialize(s));
    // The recorder options go into the same profile only after the settings were saved, so a
    // failed first write leaves them unchanged.
    if (saved && recordFromStart) {
        DatabaseOptions options = database_options::load(profile);
        options.autoRecord = 1;
        saved = database_options::save(profile, options);
    }
    if (!saved) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    if (written)
        *written = s;
    return true;
}

} // namespace demo_profile
