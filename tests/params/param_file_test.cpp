// Parameter files: the exact layout of a save, updates in place, files made
// on Windows, hand-edited values, and the round trip back to a device.

#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/settings_record.h"
#include "params/param_file.h"
#include "params/param_io.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/scripted_prompter.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

namespace {

// Gives the fixture a ready language object, built by value, for its member initialiser.
CLanguage english()
{
    CLanguage l;
    l.setLanguage(1);
    return l;
}

// Returns the whole file, or an empty array if it cannot be opened, so a comparison fails instead
// of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here returns from this helper only, so the calling test goes on even if the file
// could not be made.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh temporary folder, a prompter and a model built for version 10.
class ParamFileTest : public ::testing::Test
{
protected:
    ParamFileTest() { language.setLanguage(1); }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Looks an item up by its register number instead of its position.
    CValueMinMaxSubProp& item(uint32_t reg) { return model.item(model.indexOfRegister(reg)); }
    // The registers of the items that carry the changed mark, in item order.
    std::vector<int> marked() const
    {
        std::vector<int> regs;
        for (int i = 0; i < model.itemCount(); ++i) {
            if (model.item(i).IsChanged())
                regs.push_back(int(model.item(i).reg()));
        }
        return regs;
    }

    QTemporaryDir dir;
    CLanguage language = english();
    ScriptedPrompter prompter;
    // Declared after language, so language is built before the model is given it.
    ParameterEditorModel model{10, language};
};

TEST_F(ParamFileTest, ProposedNameIsTheDate)
{
    // Year padded to four digits, month and day to two, so a year below 1000 gets leading zeros.
    EXPECT_EQ(param_file::proposedName(QDate(2025, 1, 31)), QStringLiteral("20250131"));
    EXPECT_EQ(param_file::proposedName(QDate(987, 12, 3)), QStringLiteral("09871203"));
}

TEST_F(ParamFileTest, ANewFileIsExactlyTheSectionAndTwentyNineKeys)
{
    ASSERT_EQ(item(150).OnUpdateValue(QStringLiteral("2"), prompter),
              CValueMinMaxSubProp::Update::Accepted);
    item(178).setRegisterValue(-1);
    EXPECT_EQ(param_file::SaveParameterFile(path("new.hlc20"), model, prompter),
              param_file::Outcome::Completed);

    // The expected bytes are built from the model: the section line, then one register=value line
    // per item in order from 150, each ended by CRLF.
    QByteArray expected = "[hlc20config]\r\n";
    for (int i = 0; i < model.itemCount(); ++i)
        expected += QByteArray::number(150 + i) + '=' +
                    QByteArray::number(model.item(i).registerValue()) + "\r\n";
    EXPECT_EQ(readAll(path("new.hlc20")), expected);
    // 30 CRLFs: one for the section line and one for each of the 29 items.
    EXPECT_EQ(expected.count("\r\n"), 30);
    EXPECT_TRUE(expected.contains("\r\n150=2\r\n"));
    EXPECT_TRUE(expected.endsWith("\r\n175=417\r\n176=0\r\n177=8\r\n178=-1\r\n"));
    // A save that completed clears every mark.
    EXPECT_FALSE(model.HasChangedParameters());
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Save file settings success"));
    EXPECT_EQ(prompter.asked()[0].caption, QStringLiteral("HLC-20 settings"));
}

TEST_F(ParamFileTest, SavingOverAFileKeepsItsOtherSectionsAndKeys)
{
    writeFile(path("old.hlc20"), "; commissioning\r\n[note]\r\nby=ivanov\r\n[hlc20config]\r\n"
                                 "150=1\r\nextra=keep\r\n\r\n[tail]\r\nx=1\r\n");
    param_file::SaveParameterFile(path("old.hlc20"), model, prompter);
    const QByteArray text = readAll(path("old.hlc20"));
    // Known keys are replaced where they stand and unknown ones such as extra stay. Keys not yet
    // present are added after the existing ones, before the blank line that ends the section.
    // Other sections and comments are left as they were.
    EXPECT_TRUE(
        text.startsWith("; commissioning\r\n[note]\r\nby=ivanov\r\n[hlc20config]\r\n150=0\r\n"
                        "extra=keep\r\n151=0\r\n"));
    EXPECT_TRUE(text.endsWith("178=0\r\n\r\n[tail]\r\nx=1\r\n"));
    EXPECT_EQ(text.count("150="), 1);
}

TEST_F(ParamFileTest, AKeyThatCannotBeWrittenAsksCancelTryContinue)
{
    // A folder where the file should be: no key can be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.hlc20")));
    // Register 151 is marked so the test can later check that a save which wrote nothing leaves
    // its mark.
    item(151).OnUpdateValue(QStringLiteral("1"), prompter);

    // Cancel at the first failed key ends the save as Cancelled after a single question.
    prompter.queue(PromptAnswer::Cancel);
    EXPECT_EQ(param_file::SaveParameterFile(path("blocked.hlc20"), model, prompter),
              param_file::Outcome::Cancelled);
    ASSERT_EQ(prompter.count(), 1u);
    // The reason is the system's: what stands there is a folder.
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("Error save param 'address:150'\r\n\"[ 150 address ] odE : Operation "
                             "mode\"\r\nReason: a folder stands in the place of the file."));
    EXPECT_EQ(prompter.asked()[0].buttons, PromptButtons::CancelTryContinue);

    // Continue at each of the 29 failures skips every key. The save still reports Completed, and
    // since nothing was written the mark on 151 remains.
    for (int i = 0; i < 29; ++i)
        prompter.queue(PromptAnswer::Continue);
    EXPECT_EQ(param_file::SaveParameterFile(path("blocked.hlc20"), model, prompter),
              param_file::Outcome::Completed);
    EXPECT_EQ(prompter.count(), 1u + 29u + 1u); // every key, then the report
    EXPECT_EQ(marked(), (std::vector<int>{151}));
}

TEST_F(ParamFileTest, FilesWrittenByWindowsLoad)
{
    for (const char* name : {"windows_ansi.hlc20", "windows_utf16.hlc20"}) {
        SCOPED_TRACE(name);
        // A fresh model and prompter per file, so values from the first file cannot pass for the
        // second.
        ParameterEditorModel m(10, language);
        ScriptedPrompter p;
        param_file::LoadParameterFile(
            QStringLiteral(HLC_FIXTURES_DIR "/params/") + QString::fromLatin1(name), m, p);
        const auto value = [&](uint32_t reg) {
            return m.item(m.indexOfRegister(reg)).registerValue();
        };
        EXPECT_EQ(value(150), 1);
        EXPECT_EQ(value(151), 1); // "151 = 1", blanks around '='
        EXPECT_EQ(value(152), 2);
        EXPECT_EQ(value(159), 120);
        EXPECT_EQ(value(163), 17);
        EXPECT_EQ(value(171), 55); // read-only entries load as well
        EXPECT_EQ(value(178), 2);
        // A key missing from the file leaves the item's current value, here the default of 30.
        EXPECT_EQ(value(155), 30); // missing key: unchanged
        ASSERT_EQ(p.count(), 1u);
        EXPECT_EQ(p.asked()[0].text, QStringLiteral("Load file settings success"));
    }
}

TEST_F(ParamFileTest, HandEditedValuesFollowTheDeviceTextRule)
{
    struct Row
    {
        const char* text;
        int32_t value;
    };
    // Leading digits count up to the first other character. Leading blanks and one sign are
    // allowed, text without digits gives 0, an empty value leaves the default of 30, and values
    // beyond the int32 range clamp to INT32_MAX.
    const Row rows[] = {{"12ab", 12},
                        {"ab", 0},
                        {"  -3x", -3},
                        {"+7", 7},
                        {"", 30},
                        {"99999999999", INT32_MAX},
                        {"1234567890123456789012", INT32_MAX}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        ParameterEditorModel m(10, language);
        ScriptedPrompter p;
        writeFile(path("hand.hlc20"), QByteArray("[hlc20config]\r\n155=") + r.text + "\r\n");
        param_file::LoadParameterFile(path("hand.hlc20"), m, p);
        EXPECT_EQ(m.item(m.indexOfRegister(155)).registerValue(), r.value);
    }
    // wtoi skips the leading tab and blank and stops at the blank after 42.
    EXPECT_EQ(param_file::wtoi(u"\t 42 7"), 42);
}

TEST_F(ParamFileTest, LoadMarksWhatChangedAndClearsTheRest)
{
    item(150).OnUpdateValue(QStringLiteral("1"), prompter); // marked, file says 1: cleared
    item(151).OnUpdateValue(QStringLiteral("1"), prompter); // marked, key missing: cleared
    // The section name matches regardless of case. 150 equals the edit, so its mark clears. 151 is
    // missing, so it keeps its 1 and loses the mark. 152 changes and is marked, and 154 matches
    // its current value.
    writeFile(path("some.hlc20"), "[HLC20CONFIG]\r\n150=1\r\n152=2\r\n154=1\r\n");
    param_file::LoadParameterFile(path("some.hlc20"), model, prompter);
    EXPECT_EQ(marked(), (std::vector<int>{152}));
    EXPECT_EQ(item(151).registerValue(), 1);
}

TEST_F(ParamFileTest, AFileWithoutTheSectionChangesNothingAndClearsTheMarks)
{
    item(150).OnUpdateValue(QStringLiteral("2"), prompter);
    // With no section, no key is applied, yet the marks clear and the load is reported as a
    // success.
    writeFile(path("other.hlc20"), "just some text\r\n150=1\r\n");
    param_file::LoadParameterFile(path("other.hlc20"), model, prompter);
    EXPECT_EQ(item(150).registerValue(), 2);
    EXPECT_FALSE(model.HasChangedParameters());
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Load file settings success"));
}

TEST_F(ParamFileTest, AFileThatCannotBeReadOrIsRefusedIsNotReportedAsLoaded)
{
    // Each file holds a value for register 150 that would replace the edit,
    // were it loaded.
    const QByteArray valid = "[HLC20CONFIG]\r\n150=1\r\n";
    struct Row
    {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    // Each row makes one kind of file that must be refused, together with the reason the message
    // has to give.
    const Row rows[] = {
        {"missing.hlc20", [](const QString&) {}, "the file or folder does not exist"},
        {"large.hlc20",
         [&](const QString& p) { writeFile(p, valid + QByteArray(ProfileFile::kMaxSize, ' ')); },
         "the file is larger than 1 MB"},
        {"broken.hlc20",
         [&](const QString& p) { writeFile(p, "\xEF\xBB\xBF" + valid + "\xC3\x28\r\n"); },
         "the file's text is not valid in its encoding"},
        {"folder.hlc20", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
         "a folder stands in the place of the file"},
        // Opening a pipe for reading would wait for a writer for ever.
        {"pipe.hlc20",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "it is not an ordinary file (a pipe, a socket or a device)"},
        {"<h1>x<img src=x>&amp;.hlc20", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); },
         "a folder stands in the place of the file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The edit is renewed each round, so every row starts with register 150 marked at 2.
        item(150).OnUpdateValue(QStringLiteral("2"), prompter);
        ASSERT_TRUE(model.HasChangedParameters());
        const QString file = path(row.name);
        row.make(file);
        param_file::LoadParameterFile(file, model, prompter);
        // A refused file changes no value and keeps the marks. The warning names the native path
        // and the reason.
        EXPECT_EQ(item(150).registerValue(), 2);
        EXPECT_EQ(marked(), (std::vector<int>{150})) << "the marks stay";
        EXPECT_EQ(prompter.asked().back().text,
                  QStringLiteral("The file %1 could not be read: %2.")
                      .arg(QDir::toNativeSeparators(file), QString::fromUtf8(row.reason)));
        EXPECT_EQ(prompter.asked().back().icon, PromptIcon::Warning);
    }
}

TEST_F(ParamFileTest, OutOfRangeValuesLoadMarkedAndAreNamed)
{
    // Three values outside their ranges. 171 is read-only, yet it is loaded and listed like the
    // others.
    writeFile(path("wild.hlc20"), "[hlc20config]\r\n150=500\r\n163=0\r\n171=5000\r\n");
    param_file::LoadParameterFile(path("wild.hlc20"), model, prompter);
    // The value is kept as loaded and marked, not clamped or dropped.
    EXPECT_EQ(item(150).registerValue(), 500);
    EXPECT_FALSE(item(150).inRange());
    EXPECT_TRUE(item(150).IsChanged());
    EXPECT_EQ(
        prompter.asked().back().text,
        QStringLiteral("The file was loaded, but these values are out of range and will not be "
                       "written to the device:\r\n"
                       "[ 150 address ] odE : Operation mode = 500 (from 0 to 2)\r\n"
                       "[ 163 address ] rSA : Communication address = 0 (from 1 to 247)\r\n"
                       "[ 171 address ] tbU : Full operation time of device, days = 5000 "
                       "(from 0 to 999)"));
    // Saved as loaded: the file keeps what the engineer had.
    param_file::SaveParameterFile(path("again.hlc20"), model, prompter);
    EXPECT_TRUE(readAll(path("again.hlc20")).contains("\r\n150=500\r\n"));
}

TEST_F(ParamFileTest, RoundTripDeviceFileOfflineEditorDevice)
{
    _tagSTRUCT_SETTINGS settings{};
    LoadDefaultSettings(settings);
    FakeLink source, target;
    FakeClock clock;
    for (FakeLink* l : {&source, &target})
        l->tcpOpen(QStringLiteral("127.0.0.1"), 502);
    // Source and target hold different values at two of every three registers, and 159 and 163 get
    // distinct values, so the target shows where each value came from.
    for (uint32_t r = 150; r <= 178; ++r) {
        source.setRegister(r, int32_t(r % 3));
        target.setRegister(r, 2 - int32_t(r % 3));
    }
    source.setRegister(159, 77);
    source.setRegister(163, 12);

    // Read with version 3, then loaded and written with version 1, so the file carries values from
    // one firmware version to another.
    ParameterEditorModel online(3, language);
    ModelSink onlineSink(online);
    ParameterIo(ParamIoServices{settings, language, source, prompter, clock})
        .ReadAllParameters(online, onlineSink);
    param_file::SaveParameterFile(path("station.hlc20"), online, prompter);

    ParameterEditorModel offline(1, language);
    param_file::LoadParameterFile(path("station.hlc20"), offline, prompter);
    target.clearRecord();
    ModelSink offlineSink(offline);
    ParameterIo(ParamIoServices{settings, language, target, prompter, clock})
        .WriteAllParameters(offline.writeJobs(false), offline.groupCount(), offlineSink);
    for (uint32_t r = 150; r <= 178; ++r) {
        // Registers 171 to 175 and 177 are read-only. The target keeps its own values there, and
        // every other register matches the source.
        const bool readOnly = (r >= 171 && r <= 175) || r == 177;
        EXPECT_EQ(target.reg(r), readOnly ? uint16_t(2 - r % 3) : source.reg(r)) << r;
    }
    // What is still marked is read-only: loaded from the file, never sent.
    for (int i = 0; i < offline.itemCount(); ++i)
        EXPECT_TRUE(!offline.item(i).IsChanged() || !offline.item(i).isEnabled()) << i;
}

} // namespace
