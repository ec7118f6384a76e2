/*
 * Converts DatabaseOptions to and from its stored binary value, and reads or writes that value
 * through the profile. serialize and deserialize walk the same word order, so a value written by
 * one reads back unchanged through the other; load and save only wrap them around the profile's
 * binary entry.
 */
#include "database/database_options.h"

#include "foundation/profile_store.h"

#include <QtEndian>

namespace database_options {

QByteArray serialize(const DatabaseOptions& o)
{
    QByteArray b(kSize, '\0');
    // Two scalars in words 0 and 1, then kSeriesCount (5) colours in words 2 to 6; the loop below
    // fills what the initializer leaves at zero.
    uint32_t words[7] = {o.autoRecord, o.interval};
    for (int k = 0; k < DatabaseOptions::kSeriesCount; ++k)
        words[2 + k] = o.seriesColors[size_t(k)];
    for (int i = 0; i < 7; ++i)
        qToLittleEndian<uint32_t>(words[i], b.data() + 4 * i);
    return b;
}

bool deserialize(const QByteArray& b, DatabaseOptions& out)
{
    if (b.size() != kSize)
        return false;
    auto word = [&](int i) { return qFromLittleEndian<uint32_t>(b.constData() + 4 * i); };
    out.autoRecord = word(0);
    out.interval = word(1);
    for (int k = 0; k < DatabaseOptions::kSeriesCount; ++k)
        out.seriesColors[size_t(k)] = word(2 + k);
    return true;
}

DatabaseOptions load(ProfileStore& profile)
{
    DatabaseOptions options;
    if (const auto stored = profile.readBinary(kSection, kEntry))
        deserialize(*stored, options);
    return options;
}

bool save(ProfileStore& profile, const DatabaseOptions& options)
{
    return profile.writeBinary(kSection, kEntry, serialize(options));
}

} // namespace database_options
