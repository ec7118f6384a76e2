// Arbitrary bytes as the alarm report's template: the placeholder scan must
// hand over only names of at most 50 bytes, keep every byte outside the
// placeholders in order, and leave a template without one unchanged; the
// whole page is then built from it with a device log of every alarm code.

#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "fuzz_support.h"
#include "monitor/alarm_report.h"

using fuzz::expect;

namespace {

class SilentPrompter final : public Prompter
{
public:
    PromptAnswer ask(const PromptRequest& request) override { return defaultAnswer(request); }
};

const DeviceCatalogues& catalogues()
{
    static const DeviceCatalogues built = [] {
        DeviceCatalogues c;
        SilentPrompter prompter;
        expect(BuildDeviceCatalogues(c, prompter, [](int) { std::abort(); }));
        return c;
    }();
    return built;
}

alarm_report::ReportFacts facts()
{
    alarm_report::ReportFacts f;
    // UTC: local time would spend the run in time-zone look-ups.
    f.now = QDateTime(QDate(2026, 12, 13), QTime(5, 6, 7), Qt::UTC);
    f.firmwareVersion = 10;
    f.deviceAddress = 247;
    for (int code = 0; code < 32; ++code) {
        // Extreme values and ages on both sides of the unknown time.
        f.deviceEvents.push_back({code % 20, code, int16_t(code % 2 ? -32768 + code : 32767 - code),
                                  uint32_t(code) * 170000u});
    }
    AlarmRow row;
    row.code = 3;
    row.codeText = QStringLiteral("3");
    row.name = QStringLiteral("<b>&\"name\"");
    row.value = QStringLiteral("12.5 V");
    row.time = QStringLiteral("05:06:07");
    row.date = QStringLiteral("13.12.2026");
    f.alarmRows.push_back(row);
    return f;
}

// Whether `sub` can be taken from `all` by dropping bytes.
bool isSubsequence(const QByteArray& sub, const QByteArray& all)
{
    qsizetype at = 0;
    for (const char c : sub) {
        while (at < all.size() && all[at] != c)
            ++at;
        if (at == all.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray templ(reinterpret_cast<const char*>(data), qsizetype(size));

    int placeholders = 0;
    const QByteArray bare = alarm_report::fillTemplate(templ, [&](const QByteArray& name) {
        expect(name.size() <= alarm_report::kMaxPlaceholderName);
        expect(!name.contains("%%"));
        alarm_report::keywordOf(name);
        ++placeholders;
        return QByteArray();
    });
    expect(isSubsequence(bare, templ));
    if (!templ.contains("%%"))
        expect(bare == templ && placeholders == 0);

    static const alarm_report::ReportFacts f = facts();
    for (int lang : {0, 1}) {
        CLanguage language;
        language.setLanguage(lang);
        const QByteArray page = alarm_report::build(templ, f, catalogues(), language);
        if (placeholders == 0)
            expect(page == bare);
    }
    return 0;
}
