#include "database/data_view_prefs.h"

#include "foundation/profile_store.h"
#include "station/live_state.h"

#include <QtEndian>
#include <algorithm>

namespace {
// Layout: version byte, then per series the selection (signed byte), the
// visibility (byte) and the colour (32-bit little-endian); version 2 then
// has the last used selection (a signed byte per series); last the width.
// Version 1 values (without the last used selection) are still read.
constexpr uint8_t kVersion1 = 1;
constexpr uint8_t kVersion = 2;
constexpr int kSize1 = 1 + DataViewPrefs::kSeriesCount * 6 + 1;
constexpr int kSize = kSize1 + DataViewPrefs::kSeriesCount;

int32_t measureOrNone(int8_t stored)
{
    return (stored >= 0 && stored < kMeasureCount) ? stored : -1;
}
} // namespace

namespace data_view_prefs {

QByteArray serialize(const DataViewPrefs& prefs)
{
    QByteArray out(kSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    *p++ = kVersion;
    for (int k = 0; k < DataViewPrefs::kSeriesCount; ++k) {
        *p++ = uint8_t(int8_t(prefs.selection[size_t(k)]));
        *p++ = prefs.visible[size_t(k)] ? 1 : 0;
        qToLittleEndian<uint32_t>(prefs.colors[size_t(k)], p);
        p += 4;
    }
    for (int k = 0; k < DataViewPrefs::kSeriesCount; ++k)
        *p++ = uint8_t(int8_t(prefs.lastUsed[size_t(k)]));
    *p = uint8_t(prefs.lineWidth);
    return out;
}

std::optional<DataViewPrefs> deserialize(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const bool v1 = bytes.size() == kSize1 && p[0] == kVersion1;
    const bool v2 = bytes.size() == kSize && p[0] == kVersion;
    if (!v1 && !v2)
        return std::nullopt;
    ++p;
    DataViewPrefs prefs;
    for (int k = 0; k < DataViewPrefs::kSeriesCount; ++k) {
        prefs.selection[size_t(k)] = measureOrNone(int8_t(*p++));
        prefs.visible[size_t(k)] = *p++ != 0;
        prefs.colors[size_t(k)] = qFromLittleEndian<uint32_t>(p) & 0x00FFFFFFu;
        p += 4;
    }
    if (v2) {
        for (int k = 0; k < DataViewPrefs::kSeriesCount; ++k)
            prefs.lastUsed[size_t(k)] = measureOrNone(int8_t(*p++));
    }
    prefs.lineWidth = std::clamp<int32_t>(*p, 1, 5);
    return prefs;
}

std::optional<DataViewPrefs> load(ProfileStore& profile)
{
    const auto bytes = profile.readBinary(kSection, kEntry);
    if (!bytes)
        return std::nullopt;
    return deserialize(*bytes);
}

bool save(ProfileStore& profile, const DataViewPrefs& prefs)
{
    return profile.writeBinary(kSection, kEntry, serialize(prefs));
}

} // namespace data_view_prefs
