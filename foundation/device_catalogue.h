#pragma once
// The two fixed catalogues that describe what the controller reports: its 32
// alarm bits and the 14 quantities the program measures. An entry's position
// is its identity everywhere (alarm bit i; value k of the live sample and of
// every day-file record), so both lengths are checked once at start and the
// program refuses to run with any other. Built once, never changed, read by
// every thread without a lock.

#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class Prompter;

// One alarm of the alarm word.
struct CListDeviceError
{
    int32_t m_nNameId;   // string id of the name; a unit may follow a '|'
    int32_t m_nRegister; // holding register of the alarm's value; 0 = none
    int32_t m_nRegCount; // 0, 1 or 2 registers (two: first = low word)
    int32_t m_nDivider;  // shown value = register value / divider
};

// One measured quantity; same fields as an alarm entry.
struct CListDeviceMeasure
{
    int32_t m_nNameId;
    int32_t m_nRegister;
    int32_t m_nRegCount;
    int32_t m_nDivider;
};

// Both catalogues, indexed by position.
struct DeviceCatalogues
{
    std::vector<CListDeviceError> m_arrError;
    std::vector<CListDeviceMeasure> m_arrMeasure;
};

namespace device_catalogue {

constexpr int kAlarmCount = 32;
constexpr int kMeasureCount = 14;
// Size of the name and unit buffers, terminator included.
constexpr int kPartBufferSize = 128;

// The entries in position order, as the controller numbers them.
std::span<const CListDeviceError> alarmEntries();
std::span<const CListDeviceMeasure> measureEntries();

// Ends the process at once with `code`, without any clean-up.
[[noreturn]] void exitProcessAtOnce(int code);

// Name part of a catalogue text (before the first '|', at most 127
// characters) and its unit part (after the first '|', empty without one).
QString namePart(const char16_t* text);
QString unitPart(const char16_t* text);

} // namespace device_catalogue

// What ends the process when a count check fails; tests pass one that records
// the call and returns.
using ProcessExit = std::function<void(int exitCode)>;

// Fills both catalogues in position order and checks their lengths. A wrong
// length shows "ENUM_ERROR_ID_COUNT" or "ENUM_MEASURE_ID_COUNT" (caption
// "CRITICAL ERROR", error icon, no owner window) and then calls `exitProcess`
// with 0. Returns true iff both lengths are right; when `exitProcess` returns,
// the catalogue after the failed one is left empty.
bool BuildDeviceCatalogues(DeviceCatalogues& catalogues, Prompter& prompter,
                           const ProcessExit& exitProcess = device_catalogue::exitProcessAtOnce);
// The same from the given entry lists (tests use it to break a length).
bool BuildDeviceCatalogues(DeviceCatalogues& catalogues, std::span<const CListDeviceError> alarms,
                           std::span<const CListDeviceMeasure> measures, Prompter& prompter,
                           const ProcessExit& exitProcess);

// Copies the part of `text` before its first '|' (the whole text when there
// is none) into `buffer` of kPartBufferSize characters: at most 127
// characters, then a terminating zero. Returns the number copied; a null text
// or a null buffer returns 0 and writes nothing.
int GetNamePart(const char16_t* text, char16_t* buffer);
// Copies the part of `text` after its first '|' (further bars included; empty
// when there is no bar) into `buffer` likewise. Returns the number copied;
// null arguments return 0 and write nothing.
int GetUnitPart(const char16_t* text, char16_t* buffer);

// A catalogue value as the alarm list and the report show it: "%d %s" of
// `value` and `unit` when `divider` is below 2, otherwise "%.1f %s" of
// value / divider. The decimal point is always '.', whatever the C locale.
QString formatRecordValue(int32_t divider, int64_t value, const QString& unit);

template <class Record>
QString formatRecordValue(const Record& record, int64_t value, const QString& unit)
{
    return formatRecordValue(record.m_nDivider, value, unit);
}
