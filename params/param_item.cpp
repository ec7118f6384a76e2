/*
 * Implements one editor item: parsing typed text by the item's kind, checking it against the
 * entry's range in register units scaled by 1, 10 or 100, converting between the shown value and
 * the register value, and building the range texts. The item keeps three copies of its value,
 * m_int, m_float and m_double. setRegisterValue fills all three, while OnUpdateValue writes only
 * the copy for the item's kind, which FormatProperty and registerValue then read. OnUpdateValue is
 * the editing path: it compares the text with the shown one, parses it, checks the range, and then
 * either sets the changed mark or reports the rejection once through the prompter.
 */
#include "params/param_item.h"

#include "foundation/language.h"
#include "foundation/prompter.h"
#include "params/param_texts.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// A whole decimal number, blanks allowed around it. The device's own
// convention (the leading digits of any text, none giving 0) would turn a
// mistyped letter into 0, which for odE is manual mode: so a text that is no
// number is refused instead.
std::optional<int32_t> parseInteger(const QString& text)
{
    // \d+ needs at least one digit. Texts beyond the long long range fail toLongLong and, like
    // values outside int32, are refused rather than wrapped.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = m.captured(1).toLongLong(&ok);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

std::optional<double> parseDecimal(const QString& text)
{
    // Takes a point or a comma as the decimal mark, in forms such as "5", "5.", ".5" and "-,25";
    // exponents and thousands separators are refused.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+[.,]?\\d*|[.,]\\d+))\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString t = m.captured(1);
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

CValueMinMaxSubProp::CValueMinMaxSubProp(const ParameterEntry& entry, const CLanguage& language)
    : m_entry(entry), m_language(language)
{
    m_name = formatTableText(language.text(param_text::kItemName), int(entry.reg),
                             language.text(entry.nameId).toUtf8().constData());
    // All three value copies start from the factory default; the changed and reporting marks start
    // clear from their initializers.
    setRegisterValue(entry.factory);
}

QString CValueMinMaxSubProp::description() const
{
    return m_language.text(m_entry.descriptionId);
}

QString CValueMinMaxSubProp::FormatProperty() const
{
    switch (m_entry.kind) {
    case ValueKind::Integer:
        return QString::asprintf("%d", m_int);
    case ValueKind::OneDecimal:
        return QString::asprintf("%.1f", double(m_float));
    case ValueKind::TwoDecimals:
        return QString::asprintf("%.2f", m_double);
    }
    return QStringLiteral("***err***");
}

CValueMinMaxSubProp::Update CValueMinMaxSubProp::OnUpdateValue(const QString& text,
                                                               Prompter& prompter)
{
    // Ending an edit on the text already shown does nothing. A different spelling such as "05" for
    // a shown 5 is still parsed, accepted and marked changed.
    if (text == FormatProperty())
        return Update::Unchanged;
    bool accepted = false;
    bool number = true;
    switch (m_entry.kind) {
    case ValueKind::Integer:
        if (const auto v = parseInteger(text)) {
            accepted = m_entry.min <= *v && *v <= m_entry.max;
            if (accepted)
                m_int = *v;
        } else {
            number = false;
        }
        break;
    case ValueKind::OneDecimal:
        if (const auto v = parseDecimal(text)) {
            const float f = float(*v);
            // The one-decimal range is compared in single precision against min/10 and max/10:
            // with min 0 and max 50, the text 5.0 is accepted and 5.01 is refused.
            accepted = !(float(m_entry.min) / 10 > f || f > float(m_entry.max) / 10);
            if (accepted)
                m_float = f;
        } else {
            number = false;
        }
        break;
    case ValueKind::TwoDecimals:
        if (const auto v = parseDecimal(text)) {
            // The two-decimal check compares in double against min/100 and max/100.
            accepted = !(m_entry.min / 100.0 > *v || *v > m_entry.max / 100.0);
            if (accepted)
                m_double = *v;
        } else {
            number = false;
        }
        break;
    }
    if (accepted) {
        m_bChanged = true;
        return Update::Accepted;
    }
    // A rejection that arrives while this item's prompt is still open returns Rejected without a
    // second prompt.
    if (m_bReporting)
        return Update::Rejected;
    m_bReporting = true;
    PromptRequest r;
    r.caption = m_language.text(param_text::kEditorCaption);
    // A text that is not a number gets the not-a-number text with the trimmed input and the range;
    // a number outside the range gets the range message alone.
    r.text = number ? rangeMessage()
                    : m_language.text(param_text::kNotANumber).arg(text.trimmed(), rangeMessage());
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::Ok;
    r.topMost = true;
    prompter.ask(r);
    m_bReporting = false;
    return Update::Rejected;
}

int32_t CValueMinMaxSubProp::registerValue() const
{
    switch (m_entry.kind) {
    case ValueKind::Integer:
        return m_int;
    case ValueKind::OneDecimal:
        // The device's own conversion: the extra 1/10000 lifts values such as
        // 4.7f (4.69999...) over the integer they stand for.
        return int32_t(m_float * 10001.0f) / 1000;
    // lround rounds halves away from zero: 0.125 gives 12.5 and then 13.
    case ValueKind::TwoDecimals:
        return int32_t(std::lround(m_double * 100.0));
    }
    return 0;
}

void CValueMinMaxSubProp::setRegisterValue(int32_t value)
{
    m_int = value;
    // All three copies are refreshed, so the shown value follows the register whatever the kind.
    m_float = float(value) / 10.0f;
    m_double = value / 100.0;
}

bool CValueMinMaxSubProp::inRange() const
{
    // The range is checked on the register value, so a one-decimal item shown as 5.0 is compared
    // as 50.
    const int32_t v = registerValue();
    return m_entry.min <= v && v <= m_entry.max;
}

QString CValueMinMaxSubProp::rangeLine() const
{
    const auto& e = m_entry;
    switch (e.kind) {
    case ValueKind::Integer:
        // Integer items pass register units; the other kinds below pass min, max and factory
        // scaled to the units the grid shows.
        return formatTableText(m_language.text(param_text::kRangeLineInt), e.min, e.max, e.factory);
    case ValueKind::OneDecimal:
        return formatTableText(m_language.text(param_text::kRangeLineOneDec), e.min / 10.0,
                               e.max / 10.0, e.factory / 10.0);
    case ValueKind::TwoDecimals:
        return formatTableText(m_language.text(param_text::kRangeLineTwoDec), e.min / 100.0,
                               e.max / 100.0, e.factory / 100.0);
    }
    return {};
}

QString CValueMinMaxSubProp::rangeMessage() const
{
    const auto& e = m_entry;
    switch (e.kind) {
    case ValueKind::Integer:
        return formatTableText(m_language.text(param_text::kRangeInt), e.min, e.max);
    case ValueKind::OneDecimal:
        return formatTableText(m_language.text(param_text::kRangeOneDec), e.min / 10.0,
                               e.max / 10.0);
    case ValueKind::TwoDecimals:
        return formatTableText(m_language.text(param_text::kRangeTwoDec), e.min / 100.0,
                               e.max / 100.0);
    }
    return {};
}
