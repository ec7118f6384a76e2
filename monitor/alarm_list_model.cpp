/*
 * Keeps the alarm list in the display state in step with the device's alarm word. applyAlarmWord
 * turns each bit into AlarmOn or AlarmOff. AlarmOn builds a row outside the display lock, reading
 * the alarm's value over the link with retries. It then inserts the row at the top inside
 * DisplayChannel::modify and sets the alarm's flag there. AlarmOff marks the alarm's rows inactive
 * and clears its flag. Both re-sort so active rows stay above cleared ones, and the flags and
 * m_nextSequence change only inside modify.
 */
#include "monitor/alarm_list_model.h"

#include "foundation/clock.h"
#include "foundation/device_link.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "monitor/display_channel.h"

#include <QDateTime>
#include <algorithm>

AlarmListModel::AlarmListModel(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Clock& clock,
                               const CLanguage& language, const DeviceCatalogues& catalogues,
                               DisplayChannel& display, AlarmFlags& flags)
    : m_settings(settings), m_link(link), m_clock(clock), m_language(language),
      m_catalogues(catalogues), m_display(display), m_flags(flags)
{
}

void AlarmListModel::AlarmOn(int code)
{
    // Out-of-range codes and alarms already flagged return here, before any device read; the flag
    // is checked again under the lock below.
    if (code < 0 || code >= kAlarmCount || m_flags.isSet(code))
        return;

    const CListDeviceError& entry = m_catalogues.m_arrError.at(size_t(code));
    // A name id outside the string table gives an empty text, so the row's name and unit come out
    // empty instead of indexing past the table.
    const char16_t* text =
        (entry.m_nNameId >= 0 && unsigned(entry.m_nNameId) < string_table::kCount)
            ? m_language.GetString(unsigned(entry.m_nNameId))
            : u"";
    AlarmRow row;
    row.code = code;
    row.active = true;
    row.codeText = QString::number(code);
    row.name = device_catalogue::namePart(text);
    // The value is read before the lock is taken, since readValueText may block on the link for
    // every attempt.
    row.value = readValueText(entry, device_catalogue::unitPart(text));
    const QDateTime now = m_clock.localTime();
    row.time = QString::asprintf("%.2d:%.2d:%.2d", now.time().hour(), now.time().minute(),
                                 now.time().second());
    row.date = QString::asprintf("%.2d.%.2d.%.4d", now.date().day(), now.date().month(),
                                 now.date().year());

    m_display.modify([&](DisplayState& d) {
        // Another thread may have raised it while the value was being read.
        if (m_flags.isSet(code))
            return;
        // Room is made by dropping bottom rows, which after sortRows are the cleared ones whenever
        // any exist; the list holds at most kMaxRows - 1 before the insert and kMaxRows after it.
        while (d.alarmRows.size() >= kMaxRows)
            d.alarmRows.pop_back();
        // Taken under the display lock, so rows raised from different threads get distinct
        // sequence numbers.
        row.sequence = m_nextSequence++;
        d.alarmRows.insert(d.alarmRows.begin(), row);
        m_flags.set(code, true);
        // The new row is inserted first, and the stable partition keeps it first among the active
        // rows.
        sortRows(d.alarmRows);
    });
}

void AlarmListModel::AlarmOff(int code)
{
    if (code < 0 || code >= kAlarmCount || !m_flags.isSet(code))
        return;
    m_display.modify([&](DisplayState& d) {
        // Every row of the code is marked, since an alarm raised several times has several rows.
        for (AlarmRow& row : d.alarmRows)
            if (row.code == code)
                row.active = false;
        m_flags.set(code, false);
        sortRows(d.alarmRows);
    });
}

void AlarmListModel::applyAlarmWord(uint32_t word)
{
    for (int i = 0; i < kAlarmCount; ++i) {
        // Bit i is alarm code i; for example, word 0x5 raises codes 0 and 2 and clears every other
        // code below kAlarmCount.
        if (word & (1u << i))
            AlarmOn(i);
        else
            AlarmOff(i);
    }
}

void AlarmListModel::clear()
{
    m_display.modify([&](DisplayState& d) { clearRows(d); });
}

void AlarmListModel::clearRows(DisplayState& d)
{
    d.alarmRows.clear();
    // With the flags cleared too, the next poll raises every bit still set as a new row.
    m_flags.clearAll();
}

void AlarmListModel::sortRows(std::vector<AlarmRow>& rows)
{
    // The partition moves active rows ahead and keeps the order within each group, so newest-first
    // order survives.
    std::stable_partition(rows.begin(), rows.end(), [](const AlarmRow& r) { return r.active; });
}

QString AlarmListModel::readValueText(const CListDeviceError& entry, const QString& unit)
{
    // Register 0 marks a catalogue entry with no value to read.
    if (entry.m_nRegister == 0)
        return QStringLiteral("------");

    // Any register count other than 2 reads a single register.
    const uint32_t count = (entry.m_nRegCount == 2) ? 2 : 1;
    int64_t value = 0;
    for (int attempt = 0; attempt < m_settings.nAttempts; ++attempt) {
        uint8_t buffer[10] = {};
        const int result = m_link.read03(uint32_t(m_settings.nDeviceAddress),
                                         uint32_t(entry.m_nRegister), count, buffer, sizeof buffer);
        // A short answer is a failed read, retried like one.
        if (result == int(2 * count)) {
            // The first register is the low word, and each register is big-endian; for example,
            // bytes 00 01 00 02 give low 1, high 2 and value 2*65536+1 = 131073.
            const uint32_t low = uint32_t(buffer[0]) << 8 | buffer[1];
            const uint32_t high = (count == 2) ? (uint32_t(buffer[2]) << 8 | buffer[3]) : 0;
            value = int64_t(high) * 65536 + low;
            break;
        }
        // Only failed reads pause. When every attempt fails, or nAttempts is zero or less, value
        // stays 0 and is formatted as 0.
        m_clock.sleepMs(kRetryPauseMs);
    }
    return formatRecordValue(entry, value, unit);
}
