#pragma once
// The recorder's and the database window's options: one 28-byte binary value
// of the application profile. Its layout is fixed by the profiles already in
// the field (seven unsigned 32-bit little-endian words, no version), so it is
// serialised field by field, never by copying the struct.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class ProfileStore;

struct DatabaseOptions
{
    static constexpr int kSeriesCount = 5;

    // 1 switches recording on when the recorder thread starts; any other
    // value leaves it off.
    uint32_t autoRecord = 0;
    // Seconds between two records. The database window keeps it within
    // 1..86400; a hand-edited profile may hold anything.
    uint32_t interval = 1;
    // Plot series colours, 0x00BBGGRR.
    std::array<uint32_t, kSeriesCount> seriesColors{0x0043B251, 0x003034DC, 0x0030AFE3, 0x00EBE743,
                                                    0x00393A6F};

    bool operator==(const DatabaseOptions&) const = default;
};

namespace database_options {

constexpr int kSize = 28;
inline const QString kSection = QStringLiteral("settings");
inline const QString kEntry = QStringLiteral("pdb");

// The value as it is stored: exactly kSize bytes.
QByteArray serialize(const DatabaseOptions& options);
// False, and `out` untouched, unless `bytes` is exactly kSize long.
bool deserialize(const QByteArray& bytes, DatabaseOptions& out);

// The stored options, or the defaults when the value is missing or not
// exactly kSize bytes long. Nothing is written back.
DatabaseOptions load(ProfileStore& profile);
// False when the profile could not store the value.
bool save(ProfileStore& profile, const DatabaseOptions& options);

} // namespace database_options
