#pragma once
// The catalogue facts the monitoring code needs: the alarm entries (name id,
// value register, register count, divider) and the measurement registers and
// dividers the poll cycle reads. Kept in one small value so the poll cycle and
// the alarm list take them as a constructor argument and tests can give alarm
// entries a value register.

#include <QString>
#include <array>
#include <cstdint>

#include "monitor/live_state.h"

struct MonitorAlarmEntry
{
    int32_t nameId = 0;
    int32_t reg = 0;      // 0: the alarm has no value register
    int32_t regCount = 0; // 1: unsigned 16 bits; 2: first register low word, second high word
    int32_t divider = 1;  // shown value = raw / divider; below 2 shown as an integer
};

struct MonitorCatalogue
{
    std::array<MonitorAlarmEntry, kAlarmCount> alarms{};

    // First registers of the measurement blocks (entries 0, 4, 5, 9 and 13).
    uint32_t regResistances = 100;
    uint32_t regDryRunDelay = 105;
    uint32_t regCurrents = 106;
    uint32_t regVoltages = 110;
    uint32_t regHeat = 128;
    // Dividers of entries 5 to 8: the three phase currents and the average.
    std::array<int32_t, 4> currentDividers{10, 10, 10, 10};

    // The catalogue of the device as the program ships it.
    static MonitorCatalogue standard();
};

// The part of a catalogue text before the first '|' (at most 127 characters).
QString catalogueNamePart(const QString& text);
// The part after the first '|', further bars included (at most 127 characters).
QString catalogueUnitPart(const QString& text);
// "%d %s" below divider 2, else "%.1f %s" of value / divider.
QString formatCatalogueValue(int32_t value, int32_t divider, const QString& unit);
