#pragma once
// The running history of the device's alarms behind the main window's alarm
// list: one row per raising of an alarm, with its code, name, a value read
// from the device at that moment, and the local time and date. Rows of active
// alarms carry the icon and stay above the cleared history; at most 100 rows.
// The rows live in the display state; the 32 active flags in AlarmFlags,
// where the recorder reads them.

#include "foundation/device_catalogue.h"
#include "station/live_state.h"

#include <cstdint>
#include <vector>

class CLanguage;
class Clock;
class DeviceLink;
class DisplayChannel;
struct AlarmRow;
struct DisplayState;
struct _tagSTRUCT_SETTINGS;

class AlarmListModel
{
public:
    static constexpr size_t kMaxRows = 100;
    static constexpr uint32_t kRetryPauseMs = 10;

    // `settings` is read at the moment of use (device address, attempts).
    AlarmListModel(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                   const CLanguage& language, const DeviceCatalogues& catalogues,
                   DisplayChannel& display, AlarmFlags& flags);

    // Adds a row for an alarm that has become active. Codes outside 0..31 and
    // alarms already active are ignored. May read the device (the caller's
    // thread waits for it), so it is never called with the display locked.
    void AlarmOn(int code);
    // Takes the icon off the rows of an alarm that has cleared.
    void AlarmOff(int code);
    // Applies one poll of the 32-bit alarm word: AlarmOn for set bits,
    // AlarmOff for clear ones, in bit order.
    void applyAlarmWord(uint32_t word);
    // Empties the list and clears the flags (the operator's alarm reset).
    void clear();
    // The same inside a DisplayChannel::modify of the caller.
    void clearRows(DisplayState& d);

    bool isActive(int code) const { return code >= 0 && code < kAlarmCount && m_flags.isSet(code); }
    AlarmFlags& flags() { return m_flags; }

    // Active rows first; rows of the same kind keep their order.
    static void sortRows(std::vector<AlarmRow>& rows);

private:
    QString readValueText(const CListDeviceError& entry, const QString& unit);

    const _tagSTRUCT_SETTINGS& m_settings;
    DeviceLink& m_link;
    Clock& m_clock;
    const CLanguage& m_language;
    const DeviceCatalogues& m_catalogues;
    DisplayChannel& m_display;
    AlarmFlags& m_flags;
    uint32_t m_nextSequence = 0; // guarded by the display lock
};
