#pragma once
// What the monitoring tests start from: the default settings with a device
// on COM3 (three attempts of 500 ms, update rate 2), the texts in English and
// the application's two device catalogues.

#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "support/monitor_parts.h"

inline void setUpMonitorTest(_tagSTRUCT_SETTINGS& settings, CLanguage& language,
                             DeviceCatalogues& catalogues)
{
    LoadDefaultSettings(settings);
    settings_record::setPortName(settings, QStringLiteral("COM3"));
    settings.nAttempts = 3;
    settings.nTimeout = 500;
    settings.nUpdateRate = 2;
    language.setLanguage(1);
    loadDeviceCatalogues(catalogues);
}
