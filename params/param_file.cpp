/*
 * Saves and loads the editor's parameter values as a profile text with one key per register under
 * kSection, and supplies the proposed file name and the text-to-number rule for file values.
 * SaveParameterFile writes each item's register value through ProfileFile and clears its changed
 * mark when the write succeeds. LoadParameterFile reads the whole file once with
 * ProfileFile::read, then converts each item's key with wtoi. Both skip two-decimal items, and
 * both end with an information prompt from report under the settings caption.
 */
#include "params/param_file.h"

#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/prompter.h"
#include "params/param_texts.h"

#include <QDir>
#include <cerrno>

namespace param_file {

namespace {

// The profile functions hand at most 19 characters of a value to a buffer of 20.
constexpr int kValueChars = 19;

// The prompt's answer is ignored, so this only informs the operator.
void report(Prompter& prompter, const CLanguage& language, const QString& text)
{
    PromptRequest r;
    r.caption = language.text(param_text::kSettingsCaption);
    r.text = text;
    r.icon = PromptIcon::Information;
    prompter.ask(r);
}

} // namespace

QString proposedName(const QDate& date)
{
    // Each field is zero-padded to its width, so year 7, month 3, day 9 give 00070309.
    return QString::asprintf("%.04d%.02d%.02d", date.year(), date.month(), date.day());
}

int32_t wtoi(QStringView text)
{
    // Only the six C whitespace characters are skipped; any other leading character ends the skip.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    // At most one sign is taken: "--5" stops at the second '-' and gives 0.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        // The cap is INT32_MAX + 1 so that "-2147483648" still reaches INT32_MIN after negation,
        // while the positive value is clamped to INT32_MAX below. Capping after every digit keeps
        // v * 10 far from int64 overflow.
        if (v > int64_t(INT32_MAX) + 1)
            v = int64_t(INT32_MAX) + 1; // saturate instead of overflowing
    }
    v = negative ? -v : v;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

Outcome SaveParameterFile(const QString& path, ParameterEditorModel& model, Prompter& prompter)
{
    const CLanguage& language = model.language();
    ProfileFile file(path);
    for (int i = 0; i < model.itemCount(); ++i) {
        CValueMinMaxSubProp& it = model.item(i);
        // Two-decimal items are left out of the file both here and in LoadParameterFile.
        if (it.kind() == ValueKind::TwoDecimals)
            continue;
        const QString key = QString::number(it.reg());
        const QString value = QString::number(it.registerValue());
        for (;;) {
            // Only a successful write clears the mark. Continue leaves it set, so the item still
            // counts as changed.
            if (file.writeString(kSection, key, value)) {
                it.setChanged(false);
                break;
            }
            PromptRequest r;
            r.caption = language.text(param_text::kWarning);
            // The message holds the register number and the name, followed by the reason of the
            // file's last write error.
            r.text = file_error::withReason(formatTableText(language.text(param_text::kWriteFailed),
                                                            int(it.reg()),
                                                            it.name().toUtf8().constData()),
                                            file.lastWriteError(), language);
            r.icon = PromptIcon::Warning;
            r.buttons = PromptButtons::CancelTryContinue;
            r.buttonTexts = param_text::tryAgainButtonTexts(language);
            // Button 1 is Try Again, matching ParameterIo::askFailure.
            r.defaultButton = 1;
            r.topMost = true;
            const PromptAnswer a = prompter.ask(r);
            if (a == PromptAnswer::TryAgain)
                continue;
            if (a == PromptAnswer::Continue)
                break;
            // Any answer other than Try Again or Continue cancels. The keys written so far stay,
            // and the saved report is not shown.
            return Outcome::Cancelled;
        }
    }
    report(prompter, language, language.text(param_text::kFileSaved));
    return Outcome::Completed;
}

void LoadParameterFile(const QString& path, ParameterEditorModel& model, Prompter& prompter)
{
    const CLanguage& language = model.language();
    // Read once: every value comes from the same version of the file. A
    // file that cannot be read, or is refused for its size or its bytes, is
    // not "loaded": the operator is told why and every value and change mark
    // stays as it was, so a later "write only changed" still writes the
    // operator's edits.
    int reason = 0;
    const std::optional<ProfileText> file = ProfileFile::read(path, &reason);
    if (!file) {
        PromptRequest r;
        r.caption = language.text(param_text::kWarning);
        r.text = language.text(file_error_text::kFileNotRead)
                     .arg(QDir::toNativeSeparators(path),
                          reason == EFBIG ? language.text(file_error_text::kTooLargeToRead)
                                          : file_error::reasonText(reason, language));
        r.icon = PromptIcon::Warning;
        prompter.ask(r);
        return;
    }
    QStringList outOfRange;
    for (int i = 0; i < model.itemCount(); ++i) {
        CValueMinMaxSubProp& it = model.item(i);
        if (it.kind() == ValueKind::TwoDecimals)
            continue;
        const int32_t current = it.registerValue();
        const QString text =
            file->value(kSection, QString::number(it.reg())).value_or(QString()).left(kValueChars);
        const int32_t next = text.isEmpty() ? current : wtoi(text);
        it.setRegisterValue(next);
        // The mark is compared with the value before the load. With current 5, a file text "5"
        // gives next 5 and clears an earlier edit's mark; a text "7" sets it.
        it.setChanged(next != current);
        // Out-of-range values are kept, not clamped, and one line is collected per item for the
        // report.
        if (!it.inRange())
            outOfRange << language.text(param_text::kOutOfRangeLine)
                              .arg(it.name(), it.FormatProperty())
                              .arg(it.entry().min)
                              .arg(it.entry().max);
    }
    // The out-of-range lines are joined with CR LF into one prompt text.
    report(prompter, language,
           outOfRange.isEmpty()
               ? language.text(param_text::kFileLoaded)
               : language.text(param_text::kFileLoadedOutOfRange).arg(outOfRange.join(u"\r\n")));
}

} // namespace param_file
