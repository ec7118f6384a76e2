// The platform facts of "System Info": parsing /proc-style files, and facts
// that stay away when a file is missing or garbled.

#include "foundation/language.h"
#include "foundation/system_facts.h"
#include "foundation/text_ids.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the parameterized test: the file text, the field asked for, and the value expected
// back, where an empty value means nothing matched.
struct FieldCase
{
    const char* text;
    const char* field;
    const char* value;
};

class ProcField : public ::testing::TestWithParam<FieldCase>
{
};

// Each row runs procField on its own text; the third row shows that a label which only starts with
// the field name is passed over, so "model name extra" is skipped and "y" is taken.
TEST_P(ProcField, TakesTheFirstMatchingLineTrimmed)
{
    const FieldCase& c = GetParam();
    EXPECT_EQ(procField(QByteArray(c.text), QByteArray(c.field)).toStdString(),
              std::string(c.value));
}

// The rows cover a repeated field (the first wins), meminfo's spaces after the colon, a line with
// no colon, empty input, a field with no value, and bytes that are not text.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProcField,
    ::testing::Values(
        FieldCase{"processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU\nmodel name\t: other\n",
                  "model name", "Intel(R) Xeon(R) CPU"},
        FieldCase{"MemTotal:       16314024 kB\nMemAvailable:    5123456 kB\n", "MemAvailable",
                  "5123456 kB"},
        FieldCase{"model name extra: x\nmodel name : y\n", "model name", "y"},
        FieldCase{"no colon here\n", "no colon here", ""}, FieldCase{"", "MemTotal", ""},
        FieldCase{"MemTotal:\n", "MemTotal", ""},
        FieldCase{"\xff\xfe\x00\x01: \x80\x81\n", "MemTotal", ""}));

// A failed open is reported as a test failure, but the path is still returned so the caller goes
// on.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Returns the first fact with the label, or an empty string when there is none, so a missing fact
// and an empty one look alike here; the loop over all facts below tells them apart.
QString valueOf(const QList<SystemFact>& facts, unsigned label)
{
    for (const SystemFact& f : facts)
        if (f.label == label)
            return f.value;
    return {};
}

TEST(SystemFacts, CarryTheirLabelAndSkipWhatIsMissing)
{
    QTemporaryDir dir;
    SystemFactFiles files;
    files.cpuInfo = writeFile(dir, "cpuinfo", "processor\t: 0\nmodel name\t: Test CPU 9000\n");
    files.memInfo = writeFile(dir, "meminfo", "MemTotal:       2048000 kB\n");

    CLanguage english;
    english.setLanguage(1);
    const QList<SystemFact> facts = systemFacts(english, files);
    EXPECT_EQ(valueOf(facts, text_id::kFactProcessor), QStringLiteral("Test CPU 9000"));
    EXPECT_EQ(valueOf(facts, text_id::kFactMemory), QStringLiteral("2048000 kB"));
    // The unit in the operator's language.
    CLanguage russian;
    EXPECT_EQ(valueOf(systemFacts(russian, files), text_id::kFactMemory),
              QStringLiteral("2048000 КБ"));
    // qVersion gives the Qt version at run time, so the fact must match the library actually
    // loaded.
    EXPECT_EQ(valueOf(facts, text_id::kFactQtVersion), QString::fromLatin1(qVersion()));
    // No MemAvailable line, no Hardware line: no empty rows.
    for (const SystemFact& f : facts)
        EXPECT_FALSE(f.value.isEmpty()) << f.label;
    EXPECT_EQ(valueOf(facts, text_id::kFactMemoryAvailable), QString());

    // Second pass: a cpuinfo path that does not exist and a meminfo of NUL bytes, colons and a
    // stray 0xff byte; the processor fact must vanish while the kernel fact stays present.
    files.cpuInfo = dir.filePath(QStringLiteral("missing"));
    files.memInfo = writeFile(dir, "garbage", QByteArray(5000, '\0') + "\n:::\n\xff");
    const QList<SystemFact> without = systemFacts(english, files);
    EXPECT_EQ(valueOf(without, text_id::kFactProcessor), QString());
    EXPECT_FALSE(valueOf(without, text_id::kFactKernel).isEmpty());
}

} // namespace
