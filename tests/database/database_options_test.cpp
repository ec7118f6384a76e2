/*
 * Checks the 28-byte form of the database options. serialize lays out the default values in a
 * fixed order. load takes a stored value only when it is exactly 28 bytes long; otherwise it
 * returns the defaults and writes nothing back. A save followed by a load gives back what was
 * saved, both through an in-memory profile store and through a profile file on disk.
 */
#include "database/database_options.h"

#include "foundation/profile_file.h"
#include "memory_profile_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Section and entry under which the options are kept. The direct readBinary check and the text
// searched for in the profile file both depend on these exact names.
const QString kSection = QStringLiteral("settings");
const QString kEntry = QStringLiteral("pdb");

} // namespace

TEST(DatabaseOptions, DefaultsSerialiseToTheStoredLayout)
{
    // Auto-record 0, interval 1, then the five series colours, all
    // little-endian 32-bit words.
    EXPECT_EQ(database_options::serialize(DatabaseOptions{}).toHex(), QByteArray("00000000"
                                                                                 "01000000"
                                                                                 "51b24300"
                                                                                 "dc343000"
                                                                                 "e3af3000"
                                                                                 "43e7eb00"
                                                                                 "6f3a3900"));
}

TEST(DatabaseOptions, OnlyAValueOfExactly28BytesIsTaken)
{
    // Non-default values in three places, including the last colour word, so that a load falling
    // back to the defaults can never pass as a load of this record.
    DatabaseOptions stored;
    stored.autoRecord = 1;
    stored.interval = 86400;
    stored.seriesColors[4] = 0x00123456;
    // Seven 32-bit words, so good is 28 bytes; the rows below cut it by one byte and grow it by
    // one.
    const QByteArray good = database_options::serialize(stored);

    struct Row
    {
        const char* name;
        std::optional<QByteArray> value;
        DatabaseOptions expected;
    };
    // One byte short, one byte long and empty all fall back to the defaults, just as a missing
    // entry does; only the exact length gives back stored.
    const Row rows[] = {
        {"missing", std::nullopt, DatabaseOptions{}},
        {"27 bytes", good.left(27), DatabaseOptions{}},
        {"29 bytes", good + '\x01', DatabaseOptions{}},
        {"empty", QByteArray(), DatabaseOptions{}},
        {"28 bytes", good, stored},
    };
    for (const Row& row : rows) {
        // A fresh store for each row, so the write count measures only what this row's load did.
        MemoryProfileStore profile;
        if (row.value)
            profile.put(kSection, kEntry, *row.value);
        EXPECT_EQ(database_options::load(profile), row.expected) << row.name;
        EXPECT_EQ(profile.writes(), 0) << row.name << ": loading never writes back";
    }
}

TEST(DatabaseOptions, SaveStoresThe28BytesUnderPdb)
{
    MemoryProfileStore profile;
    DatabaseOptions options;
    options.interval = 60;
    options.seriesColors[0] = 0x00FF0000;
    // save reports success. The stored value is then checked both by its raw size and by reading
    // it back through load.
    ASSERT_TRUE(database_options::save(profile, options));
    const auto stored = profile.readBinary(kSection, kEntry);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 28);
    EXPECT_EQ(database_options::load(profile), options);
}

TEST(DatabaseOptions, GoThroughTheProfileFile)
{
    QTemporaryDir dir;
    ProfileFile profile(dir.filePath("CPL_HLC20.INI"));
    // The file does not exist yet at this point, so the first load finds no entry and yields the
    // defaults.
    EXPECT_EQ(database_options::load(profile), DatabaseOptions{}) << "no profile yet";

    DatabaseOptions options;
    options.autoRecord = 1;
    options.interval = 3600;
    ASSERT_TRUE(database_options::save(profile, options));
    EXPECT_EQ(database_options::load(profile), options);

    // Reads the file as raw text to check the form on disk, a section header and an entry with
    // CRLF line ends, beyond the round trip.
    QFile f(profile.path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Two letters per byte, low half first: 01 00 00 00, 10 0e 00 00, ...
    EXPECT_TRUE(text.contains("[settings]\r\npdb=BAAAAAAAABOAAAAA")) << text.constData();
}
