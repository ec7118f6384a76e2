#pragma once
// What the settings and search windows are built from in the window tests:
// the record, the English texts, a profile file in a fresh folder, a
// scripted prompter and colour chooser, a fixed port list and a search over
// a BusLink.

#include "bus_link.h"
#include "foundation/language.h"
#include "foundation/mqtt_settings.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "support/fake_clock.h"
#include "support/scripted_colour_chooser.h"
#include "support/scripted_prompter.h"
#include "tools/device_search.h"
#include "tools/gui/settings_window.h"
#include "tools/port_lister.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>

struct ToolsWindowRig
{
    explicit ToolsWindowRig(QStringList portsFound = {}) : ports(std::move(portsFound))
    {
        LoadDefaultSettings(settings);
        language.setLanguage(1);
    }

    SettingsWindowServices services()
    {
        return {settings, language, profile, prompter, colours, ports, search, searchOptions};
    }
    // The window as the panel opens it: with its MQTT page on the profile.
    SettingsWindowServices servicesWithMqtt()
    {
        SettingsWindowServices s = services();
        s.mqtt = &mqtt;
        s.chooseFile = [this](QWidget*, const QString& title, const QString&) {
            fileChooserTitles << title;
            return chosenFile;
        };
        return s;
    }
    QByteArray profileBytes() const
    {
        QFile f(profile.path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::optional<_tagSTRUCT_SETTINGS> storedRecord()
    {
        const auto bytes = profile.readBinary(QStringLiteral("settings"), QStringLiteral("system"));
        _tagSTRUCT_SETTINGS r{};
        if (!bytes || !settings_record::deserialize(*bytes, r))
            return std::nullopt;
        return r;
    }
    QString lastMessage() const
    {
        const auto asked = prompter.asked();
        return asked.empty() ? QString() : asked.back().text;
    }

    _tagSTRUCT_SETTINGS settings{};
    CLanguage language;
    QTemporaryDir dir;
    ProfileFile profile{dir.filePath(QStringLiteral("CPL_HLC20.INI"))};
    ScriptedPrompter prompter;
    ScriptedColourChooser colours;
    FixedPortLister ports;
    FakeClock clock;
    BusLink link{&clock};
    SearchOptions searchOptions;
    DeviceSearch search{link, clock, language};
    ProfileMqttSettings mqtt{profile};
    QString chosenFile;
    QStringList fileChooserTitles;
};
