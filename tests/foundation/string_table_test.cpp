#include "foundation/language.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

constexpr Language kRussian = Language::Russian;
constexpr Language kEnglish = Language::English;

QString text(unsigned id, Language language)
{
    return QString::fromUtf16(string_table::text(id, language));
}

// Parameter descriptions that say nothing beyond the range line are empty on
// purpose; the editor then shows only the name and the range.
const QSet<unsigned> kEmptyOnPurpose = {309, 311, 320, 322, 329, 341, 346, 348, 350, 352, 358};

// The printf conversions of a text, in order ("%d", "%.2X", "%s" ...).
QStringList formatSpecifiers(const QString& s)
{
    static const QRegularExpression conversion(
        QStringLiteral(R"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|I64)?[diouxXeEfFgGcsSp%])"));
    QStringList found;
    for (auto it = conversion.globalMatch(s); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}

bool isLatin(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

TEST(StringTable, IdsOutsideTheTableGiveTheEmptyText)
{
    for (unsigned id : {361u, 362u, 722u, unsigned(INT_MAX), UINT_MAX}) {
        for (Language language : {kRussian, kEnglish}) {
            const char16_t* s = string_table::text(id, language);
            ASSERT_NE(s, nullptr) << id;
            EXPECT_EQ(s[0], u'\0') << "id " << id << " language " << int(language);
        }
    }
    // The last id inside the table is a real text.
    EXPECT_FALSE(text(360, kRussian).isEmpty());
}

TEST(StringTable, LanguageSelectsTheText)
{
    CLanguage language;
    EXPECT_EQ(language.text(2), QStringLiteral("Ошибка"));
    language.setLanguage(1);
    EXPECT_EQ(language.text(2), QStringLiteral("Error"));
    EXPECT_EQ(language.GetString(UINT_MAX)[0], u'\0');
    language.setLanguage(0);
    EXPECT_EQ(language.text(2), QStringLiteral("Ошибка"));
}

TEST(StringTable, Id69RussianHasTheLetterRBeforeABareLineFeed)
{
    const QString ru = text(69, kRussian);
    EXPECT_TRUE(ru.contains(QStringLiteral("невозможно.r\nНет"))) << ru.toStdString();
    EXPECT_FALSE(ru.contains(u'\r'));
    EXPECT_TRUE(text(69, kEnglish).contains(QStringLiteral("possible.\r\nThere")));
}

TEST(StringTable, EveryIdHasATextInBothLanguages)
{
    EXPECT_TRUE(text(0, kRussian).isEmpty());
    EXPECT_TRUE(text(0, kEnglish).isEmpty());
    for (unsigned id = 1; id < string_table::kCount; ++id) {
        for (Language language : {kRussian, kEnglish}) {
            if (kEmptyOnPurpose.contains(id)) {
                EXPECT_TRUE(text(id, language).isEmpty()) << "id " << id;
            } else {
                EXPECT_FALSE(text(id, language).isEmpty())
                    << "id " << id << " language " << int(language);
            }
        }
    }
}

TEST(StringTable, FormatSpecifiersAgreeBetweenLanguages)
{
    for (unsigned id = 0; id < string_table::kCount; ++id) {
        const QStringList ru = formatSpecifiers(text(id, kRussian));
        const QStringList en = formatSpecifiers(text(id, kEnglish));
        EXPECT_EQ(ru, en) << "id " << id << ": " << ru.join(u' ').toStdString() << " vs "
                          << en.join(u' ').toStdString();
    }
    // The comparison is only as good as the parser: it must see these.
    struct Known
    {
        unsigned id;
        QString specifiers;
    };
    const Known known[] = {
        {7, QStringLiteral("%d %d %d")},         {65, QStringLiteral("%d %d %d %d")},
        {79, QStringLiteral("%.2X %s")},         {209, QStringLiteral("%s %s %s")},
        {216, QStringLiteral("%.1f %.1f %.1f")},
    };
    for (const Known& k : known)
        EXPECT_EQ(formatSpecifiers(text(k.id, kRussian)).join(u' '), k.specifiers) << k.id;
}

TEST(StringTable, LineBreaksAreCarriageReturnLineFeed)
{
    for (unsigned id = 0; id < string_table::kCount; ++id) {
        for (Language language : {kRussian, kEnglish}) {
            if (id == 69 && language == kRussian)
                continue; // the one text with a bare line feed, kept as it is
            const QString s = text(id, language);
            for (qsizetype i = 0; i < s.size(); ++i) {
                if (s[i] == u'\n') {
                    EXPECT_TRUE(i > 0 && s[i - 1] == u'\r')
                        << "id " << id << " lang " << int(language);
                }
                if (s[i] == u'\r') {
                    EXPECT_TRUE(i + 1 < s.size() && s[i + 1] == u'\n') << "id " << id;
                }
            }
        }
    }
}

// A Cyrillic letter in an English text, or a word that mixes look-alike
// Latin and Cyrillic letters ("OК"), is a typing slip the eye does not see.
TEST(StringTable, LettersAreNotMixedAcrossScripts)
{
    static const QRegularExpression word(QStringLiteral(R"(\w+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    for (unsigned id = 0; id < string_table::kCount; ++id) {
        const QString en = text(id, kEnglish);
        EXPECT_FALSE(std::any_of(en.begin(), en.end(), isCyrillic)) << "id " << id;
        for (Language language : {kRussian, kEnglish}) {
            for (auto it = word.globalMatch(text(id, language)); it.hasNext();) {
                const QString w = it.next().captured(0);
                EXPECT_FALSE(std::any_of(w.begin(), w.end(), isCyrillic) &&
                             std::any_of(w.begin(), w.end(), isLatin))
                    << "id " << id << " word " << w.toStdString();
            }
        }
    }
    // The letter choices that are meant: Cyrillic "ОК" on the Russian OK
    // buttons, Latin " OK" in the Russian search status of id 157.
    EXPECT_EQ(text(171, kRussian), QStringLiteral(u"\u041E\u041A"));
    EXPECT_EQ(text(245, kRussian), QStringLiteral(u"\u041E\u041A"));
    EXPECT_TRUE(text(157, kRussian).startsWith(QStringLiteral(" OK\r\n")));
    EXPECT_TRUE(text(159, kRussian).startsWith(QStringLiteral(u" \u041E\u041A\r\n")));
}

TEST(StringTable, UnitSuffixesStartWithASpace)
{
    for (unsigned id : {15u, 16u, 17u, 22u, 23u, 24u, 25u, 26u, 27u}) {
        for (Language language : {kRussian, kEnglish})
            EXPECT_TRUE(text(id, language).startsWith(u' ')) << "id " << id;
    }
    EXPECT_TRUE(text(26, kRussian).startsWith(QStringLiteral("  ")));
    EXPECT_TRUE(text(26, kEnglish).startsWith(QStringLiteral("  ")));
}

TEST(StringTable, FileFiltersAreDescriptionPatternAndClosingBars)
{
    static const QRegularExpression filter(QStringLiteral(R"(^[^|]+\|\*\.\w+\|\|$)"));
    for (unsigned id : {82u, 202u, 224u}) {
        for (Language language : {kRussian, kEnglish})
            EXPECT_TRUE(filter.match(text(id, language)).hasMatch())
                << "id " << id << ": " << text(id, language).toStdString();
    }
}

TEST(StringTable, AboutBoxLinkCarriesTheSameAddressInBothLanguages)
{
    static const QRegularExpression link(QStringLiteral(R"(<a>(https://[^<\s]+)</a>)"));
    const auto ru = link.match(text(165, kRussian));
    const auto en = link.match(text(165, kEnglish));
    ASSERT_TRUE(ru.hasMatch());
    ASSERT_TRUE(en.hasMatch());
    EXPECT_EQ(ru.captured(1), en.captured(1));
}

// Our own texts are found by the id each carries, never by their place in
// the block: every id lies in its block's range, none is used twice, and
// the lookup gives exactly the text stored with it.
TEST(StringTable, OwnTextsAreFoundByTheirOwnIds)
{
    QSet<unsigned> seen;
    for (const string_table::OwnBlock* block : string_table::ownBlocks()) {
        ASSERT_GT(block->count, 0u) << block->first;
        for (const string_table::OwnText& t : *block) {
            EXPECT_GE(t.id, block->first) << t.id;
            EXPECT_LT(t.id, block->first + string_table::kBlockSize) << t.id;
            EXPECT_FALSE(seen.contains(t.id)) << "id " << t.id << " used twice";
            seen.insert(t.id);
            EXPECT_EQ(string_table::text(t.id, kRussian), t.russian) << t.id;
            EXPECT_EQ(string_table::text(t.id, kEnglish), t.english) << t.id;
        }
    }
    // Between and after the texts of a block there is nothing.
    EXPECT_EQ(text(string_table::kLinkFirst + string_table::kBlockSize - 1, kEnglish), QString());
    unsigned last = 0;
    for (const string_table::OwnBlock* block : string_table::ownBlocks())
        last = std::max(last, block->first);
    EXPECT_EQ(text(last + string_table::kBlockSize, kEnglish), QString());
}
