// The parameter catalogue against the device's documented table: order,
// ranges, defaults, the read-only set and spot-checked texts in both
// languages.

#include "foundation/language.h"
#include "params/param_catalogue.h"
#include "params/param_editor_model.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Concatenates the entries of every group in group order, so index i of the result is the i-th
// parameter across the whole catalogue.
std::vector<ParameterEntry> flat(int version)
{
    std::vector<ParameterEntry> all;
    for (const ParameterGroup& g : param_catalogue::build(version))
        all.insert(all.end(), g.entries.begin(), g.entries.end());
    return all;
}

TEST(ParamCatalogue, TwentyNineRegistersInAscendingOrderForEveryFirmware)
{
    const auto first = flat(param_catalogue::kFirstFirmware);
    ASSERT_EQ(first.size(), 29u);
    for (size_t i = 0; i < first.size(); ++i) {
        // The register equals 150 + i, so the 29 entries cover 150 to 178 with no gaps or repeats;
        // the tests below rely on this to index by reg - 150.
        EXPECT_EQ(first[i].reg, 150 + i);
        EXPECT_EQ(first[i].kind, ValueKind::Integer);
        EXPECT_LE(first[i].min, first[i].factory) << first[i].reg;
        EXPECT_LE(first[i].factory, first[i].max) << first[i].reg;
    }
    // Every firmware version must give the same registers, ranges, defaults and editability; only
    // these fields are compared.
    for (int v = param_catalogue::kFirstFirmware; v <= param_catalogue::kLastFirmware; ++v) {
        const auto other = flat(v);
        ASSERT_EQ(other.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(other[i].reg, first[i].reg);
            EXPECT_EQ(other[i].min, first[i].min);
            EXPECT_EQ(other[i].max, first[i].max);
            EXPECT_EQ(other[i].factory, first[i].factory);
            EXPECT_EQ(other[i].editable, first[i].editable);
        }
    }
}

TEST(ParamCatalogue, GroupsCaptionsAndWhichStartExpanded)
{
    const auto groups = param_catalogue::build(10);
    ASSERT_EQ(groups.size(), 4u);
    // The caption text ids of the four groups, in order.
    const unsigned captions[] = {299, 312, 327, 344};
    // The group sizes add up to 29, the total checked above.
    const size_t sizes[] = {6, 7, 8, 8};
    for (size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(groups[g].captionId, captions[g]);
        EXPECT_EQ(groups[g].entries.size(), sizes[g]);
        // Only the first group starts expanded.
        EXPECT_EQ(groups[g].expanded, g == 0);
    }
}

TEST(ParamCatalogue, RangesDefaultsAndReadOnlySet)
{
    struct Row
    {
        uint32_t reg;
        int32_t min, max, factory;
        bool editable;
    };
    const Row rows[] = {
        {150, 0, 2, 0, true},     {154, 0, 300, 1, true},  {155, 0, 180, 30, true},
        {159, 10, 450, 30, true}, {163, 1, 247, 1, true},  {166, 0, 120, 0, true},
        {169, 1, 2, 2, true},     {171, 0, 999, 0, false}, {172, 0, 999, 0, false},
        {173, 0, 999, 0, false},  {174, 0, 1, 0, false},   {175, 0, 999, 417, false},
        {176, 0, 2, 0, true},     {177, 0, 999, 8, false}, {178, 0, 2, 0, true},
    };
    const auto all = flat(10);
    for (const Row& r : rows) {
        // Direct indexing works because the entries are contiguous from 150, e.g. register 175 is
        // all[25].
        const ParameterEntry& e = all[r.reg - 150];
        EXPECT_EQ(e.min, r.min) << r.reg;
        EXPECT_EQ(e.max, r.max) << r.reg;
        EXPECT_EQ(e.factory, r.factory) << r.reg;
        EXPECT_EQ(e.editable, r.editable) << r.reg;
    }
    std::vector<uint32_t> readOnly;
    for (const ParameterEntry& e : all) {
        if (!e.editable)
            readOnly.push_back(e.reg);
    }
    // Exactly six read-only registers; 176 sits among them yet stays editable.
    EXPECT_EQ(readOnly, (std::vector<uint32_t>{171, 172, 173, 174, 175, 177}));
}

TEST(ParamCatalogue, ItemNamesAndTextsInBothLanguages)
{
    struct Row
    {
        int language;
        uint32_t reg;
        const char16_t* name;
        const char16_t* description;
    };
    const Row rows[] = {
        {0, 150, u"[ 150 адрес ] odE : Режим работы", u"0-ручной;\r\n1-дренаж;\r\n2-наполнение."},
        {1, 150, u"[ 150 address ] odE : Operation mode",
         u"0-manual;\r\n1-drainage;\r\n2-filling."},
        {1, 154, u"[ 154 address ] tAP : AR time, minutes", u""},
        {1, 157, u"[ 157 address ] dSh : Dry run sensor ", u"0-off;\r\n1-on."},
        {0, 163, u"[ 163 адрес ] rSA : Коммуникационный адрес", u""},
        {1, 178, u"[ 178 address ] M9n : MZR-9 rated linear voltage",
         u"0-380 V;\r\n1-400 V;\r\n2-415 V."},
    };
    // Each row builds its own language and model, so the chosen language applies to that lookup
    // alone.
    for (const Row& r : rows) {
        CLanguage language;
        language.setLanguage(r.language);
        ParameterEditorModel model(10, language);
        // The item is looked up by register, not by position, so the group layout does not matter
        // here.
        const CValueMinMaxSubProp& it = model.item(model.indexOfRegister(r.reg));
        // Names carry the address label and the mnemonic; descriptions put \r\n between options
        // and are empty for parameters without a list.
        EXPECT_EQ(it.name(), QString::fromUtf16(r.name));
        EXPECT_EQ(it.description(), QString::fromUtf16(r.description));
    }
    CLanguage en;
    en.setLanguage(1);
    // Firmware version 1 in English: group index 2 is the third group, and item 0, register 150,
    // shows its 0 to 2 range and default 0.
    ParameterEditorModel model(1, en);
    EXPECT_EQ(model.groupCaption(2), QStringLiteral("SPI interface communication parameters"));
    EXPECT_EQ(model.item(0).rangeLine(), QStringLiteral("[ from 0 to 2 ] : [ default 0 ]"));
}

} // namespace

namespace {

// Our own texts: every id of the block has both languages, and both carry the
// same placeholders, so neither language loses a value.
TEST(ParamTexts, OwnTextsExistInBothLanguagesWithTheSamePlaceholders)
{
    const string_table::OwnBlock& block = string_table::kParamsBlock;
    ASSERT_EQ(block.first, string_table::kParamsFirst);
    // The block must hold at least 28 texts; the loop checks the ids from first + 1 up to first +
    // count - 1.
    ASSERT_GE(block.count, 28u);
    for (unsigned id = block.first + 1; id < block.first + block.count; ++id) {
        const QString ru = QString::fromUtf16(string_table::text(id, Language::Russian));
        const QString en = QString::fromUtf16(string_table::text(id, Language::English));
        EXPECT_FALSE(ru.isEmpty()) << id;
        EXPECT_FALSE(en.isEmpty()) << id;
        // Only whether each of %1 to %4 appears is compared, so a placeholder present in one
        // language but missing from the other fails.
        for (const char* p : {"%1", "%2", "%3", "%4"})
            EXPECT_EQ(ru.contains(QLatin1String(p)), en.contains(QLatin1String(p))) << id << p;
    }
}

} // namespace
