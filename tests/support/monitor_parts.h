#pragma once
// What the monitoring core is built from besides its link and its clock: the
// settings record with its defaults, a scripted prompter, the English string
// table, the device catalogues and the state it shares with the recorder.

#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "station/live_state.h"
#include "support/scripted_prompter.h"

// The application's two catalogues, as start-up builds them.
inline void loadDeviceCatalogues(DeviceCatalogues& catalogues)
{
    const auto alarms = device_catalogue::alarmEntries();
    const auto measures = device_catalogue::measureEntries();
    catalogues.m_arrError.assign(alarms.begin(), alarms.end());
    catalogues.m_arrMeasure.assign(measures.begin(), measures.end());
}

struct MonitorParts
{
    MonitorParts()
    {
        LoadDefaultSettings(settings);
        language.setLanguage(1);
        loadDeviceCatalogues(catalogues);
    }

    QString text(unsigned id) const { return language.text(id); }

    _tagSTRUCT_SETTINGS settings{};
    ScriptedPrompter prompter;
    CLanguage language;
    DeviceCatalogues catalogues;
    LinkValues values;
    LiveValues live;
    AlarmFlags flags;
};
