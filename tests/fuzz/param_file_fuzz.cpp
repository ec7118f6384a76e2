// Arbitrary bytes as a parameter file (*.hlc20), loaded into the editor's
// model. Every parameter must end up with the value the file's key gives
// by the device's text-to-number rule (compared with a plain reading of
// the digits), or keep its value where the key is missing or empty; the
// operator is told once.

#include "foundation/language.h"
#include "foundation/profile_file.h"
#include "foundation/prompter.h"
#include "fuzz_support.h"
#include "params/param_catalogue.h"
#include "params/param_editor_model.h"
#include "params/param_file.h"

#include <algorithm>

using fuzz::expect;

namespace {

class CountingPrompter final : public Prompter
{
public:
    PromptAnswer ask(const PromptRequest& request) override
    {
        ++asked;
        return defaultAnswer(request);
    }
    int asked = 0;
};

// Blanks, a sign, then digits; at most 19 characters reach it, so 19
// digits fit an unsigned 64-bit number before the clamp.
int32_t digitsValue(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && QStringView(u" \t\n\r\v\f").contains(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    uint64_t v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        v = v * 10 + uint64_t(text[i].unicode() - u'0');
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
    const int64_t magnitude = int64_t(std::min<uint64_t>(v, uint64_t(limit)));
    return int32_t(negative ? -magnitude : magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::ScratchFile file("params.hlc20");
    static const CLanguage language;
    const QString& path = file.write(data, size);

    ParameterEditorModel model(param_catalogue::kLastFirmware, language);
    ParameterEditorModel untouched(param_catalogue::kLastFirmware, language);
    CountingPrompter prompter;
    param_file::LoadParameterFile(path, model, prompter);
    expect(prompter.asked == 1);

    // What the file says, read the way the profile reader reads any file.
    const ProfileText text = ProfileText::parse(QByteArrayView(data, qsizetype(size)));
    for (int i = 0; i < model.itemCount(); ++i) {
        CValueMinMaxSubProp& loaded = model.item(i);
        CValueMinMaxSubProp& before = untouched.item(i);
        if (loaded.kind() == ValueKind::TwoDecimals) {
            expect(loaded.registerValue() == before.registerValue());
            continue;
        }
        const QString value = text.decodedExactly()
                                  ? text.value(param_file::kSection, QString::number(loaded.reg()))
                                        .value_or(QString())
                                  : QString();
        const QString kept = value.left(19);
        const int32_t initial = before.registerValue();
        const int32_t want = kept.isEmpty() ? initial : digitsValue(kept);
        expect(param_file::wtoi(kept) == (kept.isEmpty() ? 0 : want));
        before.setRegisterValue(want);
        expect(loaded.registerValue() == before.registerValue());
        expect(loaded.IsChanged() == (want != initial));
        loaded.FormatProperty();
        loaded.inRange();
    }
    return 0;
}
