// Typing into a grid item: what is taken, what is refused and what the
// operator is told; the decimal kinds' conversions.

#include "foundation/language.h"
#include "params/param_item.h"
#include "support/scripted_prompter.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Builds single CValueMinMaxSubProp items of the integer and decimal kinds and checks what
// OnUpdateValue does with typed text. Each check covers whether it returns Accepted, Unchanged or
// Rejected, the value and changed mark left behind, and the one-button message a ScriptedPrompter
// records. Items start at the factory value in their entry, so each row's shown value is both the
// default and the current value. A reentrant prompter checks that a refusal arriving while a
// message is still open returns without a second message.
ParameterEntry integerEntry(uint32_t reg, int32_t min, int32_t max, int32_t factory)
{
    return {reg, 300, 301, ValueKind::Integer, min, max, factory, true};
}

// One typed input and its outcome; shown is the value the item starts at, and an empty message
// means no box may appear.
struct TypingCase
{
    const char* label;
    int32_t min, max, shown;
    const char16_t* typed;
    CValueMinMaxSubProp::Update expected;
    int32_t valueAfter;
    bool marked;
    const char* message; // expected text of the box, empty for none
};

class Typing : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(Typing, TakesOrRefusesAndTellsWhy)
{
    const TypingCase& c = GetParam();
    CLanguage language;
    language.setLanguage(1);
    CValueMinMaxSubProp item(integerEntry(163, c.min, c.max, c.shown), language);
    ScriptedPrompter prompter;

    // The row's UTF-16 literal becomes the typed text.
    EXPECT_EQ(item.OnUpdateValue(QString::fromUtf16(c.typed), prompter), c.expected);
    EXPECT_EQ(item.registerValue(), c.valueAfter);
    EXPECT_EQ(item.IsChanged(), c.marked);
    if (*c.message) {
        ASSERT_EQ(prompter.count(), 1u);
        EXPECT_EQ(prompter.asked()[0].text.toStdString(), c.message);
        // Refusals offer only an OK button.
        EXPECT_EQ(prompter.asked()[0].buttons, PromptButtons::Ok);
    } else {
        EXPECT_EQ(prompter.count(), 0u);
    }
}

using U = CValueMinMaxSubProp::Update;
// Every refusal leaves the starting value and no mark. Identical text gives Unchanged, while
// different text such as 05 for 5 is Accepted and marks the item even though the value is equal.
// Blanks around digits are ignored. Letters, empty text, a decimal point in an integer item and a
// number beyond 32-bit range are all called not a number before the range is stated.
const TypingCase kTyping[] = {
    {"SameTextNoMark", 0, 2, 5, u"5", U::Unchanged, 5, false, ""},
    {"LeadingZeroMarks", 0, 10, 5, u"05", U::Accepted, 5, true, ""},
    {"NewValueInRange", 0, 2, 0, u"2", U::Accepted, 2, true, ""},
    {"BlanksAround", 0, 300, 1, u" 120 ", U::Accepted, 120, true, ""},
    {"NegativeInRange", -5, 5, 0, u"-3", U::Accepted, -3, true, ""},
    {"AboveMax", 0, 2, 0, u"3", U::Rejected, 0, false,
     "The value must be in the range of from 0 to 2."},
    {"ZeroBelowMin", 1, 247, 1, u"0", U::Rejected, 1, false,
     "The value must be in the range of from 1 to 247."},
    // Letters or nothing would be 0 by the device's text rule, which for odE
    // means manual mode: they are refused even where 0 is allowed.
    {"LettersWhereZeroAllowed", 0, 2, 1, u"abc", U::Rejected, 1, false,
     "\"abc\" is not a number.\r\nThe value must be in the range of from 0 to 2."},
    {"EmptyWhereZeroAllowed", 0, 2, 1, u"", U::Rejected, 1, false,
     "\"\" is not a number.\r\nThe value must be in the range of from 0 to 2."},
    {"DigitsThenLetters", 0, 300, 1, u"12ab", U::Rejected, 1, false,
     "\"12ab\" is not a number.\r\nThe value must be in the range of from 0 to 300."},
    {"LettersWhereZeroRefused", 1, 247, 5, u"x", U::Rejected, 5, false,
     "\"x\" is not a number.\r\nThe value must be in the range of from 1 to 247."},
    {"Decimal", 0, 300, 1, u"1.5", U::Rejected, 1, false,
     "\"1.5\" is not a number.\r\nThe value must be in the range of from 0 to 300."},
    {"HugeNumber", 0, 300, 1, u"99999999999", U::Rejected, 1, false,
     "\"99999999999\" is not a number.\r\nThe value must be in the range of from 0 to 300."},
};
INSTANTIATE_TEST_SUITE_P(Integer, Typing, ::testing::ValuesIn(kTyping),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ParamItem, ASecondRefusalWhileTheFirstIsShownIsSwallowed)
{
    // The grid ends editing again when the message box takes the focus; the
    // operator must see one box, not a cascade.
    CLanguage language;
    // The language is left at its default, since only the number of boxes and the value are
    // checked.
    CValueMinMaxSubProp item(integerEntry(150, 0, 2, 0), language);
    class Reentrant : public Prompter
    {
    public:
        CValueMinMaxSubProp* item = nullptr;
        int asked = 0;
        // Runs while the first box is open and types again. That nested edit must be refused
        // without calling ask a second time.
        PromptAnswer ask(const PromptRequest&) override
        {
            ++asked;
            EXPECT_EQ(item->OnUpdateValue(QStringLiteral("9"), *this),
                      CValueMinMaxSubProp::Update::Rejected);
            return PromptAnswer::Ok;
        }
    } prompter;
    prompter.item = &item;
    EXPECT_EQ(item.OnUpdateValue(QStringLiteral("7"), prompter),
              CValueMinMaxSubProp::Update::Rejected);
    // One box despite two refusals.
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_EQ(item.registerValue(), 0);
}

TEST(ParamItem, DecimalKindsFormatConvertAndCheckTheirRange)
{
    CLanguage language;
    language.setLanguage(1);
    ScriptedPrompter prompter;
    // OneDecimal keeps tenths: register 47 shows as 4.7, and the range 0 to 100 shows as 0.0 to
    // 10.0.
    CValueMinMaxSubProp one({200, 300, 301, ValueKind::OneDecimal, 0, 100, 47, true}, language);
    EXPECT_EQ(one.FormatProperty(), QStringLiteral("4.7"));
    // 4.7f is 4.6999...; the × 10001 / 1000 rule still sends 47.
    EXPECT_EQ(one.registerValue(), 47);
    EXPECT_EQ(one.rangeLine(), QStringLiteral("[ from 0.0 to 10.0 ] : [ default 4.7 ]"));
    // A comma is taken as the decimal separator, so 9,9 is stored as 99.
    EXPECT_EQ(one.OnUpdateValue(QStringLiteral("9,9"), prompter),
              CValueMinMaxSubProp::Update::Accepted);
    EXPECT_EQ(one.registerValue(), 99);
    // 10.1 would be 101, above the maximum of 100.
    EXPECT_EQ(one.OnUpdateValue(QStringLiteral("10.1"), prompter),
              CValueMinMaxSubProp::Update::Rejected);
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("The value must be in the range of from 0.0 to 10.0."));

    // TwoDecimals keeps hundredths: the range -100 to 100 shows as -1.00 to 1.00, and -0.99 is
    // stored as -99.
    CValueMinMaxSubProp two({201, 300, 301, ValueKind::TwoDecimals, -100, 100, 5, true}, language);
    EXPECT_EQ(two.FormatProperty(), QStringLiteral("0.05"));
    EXPECT_EQ(two.OnUpdateValue(QStringLiteral("-0.99"), prompter),
              CValueMinMaxSubProp::Update::Accepted);
    EXPECT_EQ(two.registerValue(), -99);
    EXPECT_EQ(two.OnUpdateValue(QStringLiteral("1.01"), prompter),
              CValueMinMaxSubProp::Update::Rejected);
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("The value must be in the range of from -1.00 to 1.00."));
}

} // namespace
