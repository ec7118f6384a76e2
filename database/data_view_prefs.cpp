#include "database/data_view_prefs.h"

#include "foundation/profile_store.h"
#include "station/live_state.h"

#include <QtEndian>
#include <algorithm>

namespace {
// Layout: version byte, then per series the selection (signed byte), the
// visibility (byte) and the colour (32-bit little-endian), then the width.
constexpr uint8_t kVersion = 1;
constexpr int kSize = 1 + DataViewPrefs::kSeriesCount * 6 + 1;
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
    *p = uint8_t(prefs.lineWidth);
    return out;
}

std::optional<DataViewPrefs> deserialize(const QByteArray& bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (*p++ != kVersion)
        return std::nullopt;
    DataViewPrefs prefs;
    for (int k = 0; k < DataViewPrefs::kSeriesCount; ++k) {
        const int sel = int8_t(*p++);
        prefs.selection[size_t(k)] = (sel >= 0 && sel < kMeasureCount) ? sel : -1;
        prefs.visible[size_t(k)] = *p++ != 0;
        prefs.colors[size_t(k)] = qFromLittleEndian<uint32_t>(p) & 0x00FFFFFFu;
        p += 4;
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
