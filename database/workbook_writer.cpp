/*
 * Picks the writer class for a workbook format and holds the helpers the writers share: number
 * format codes, extension names and their case-insensitive lookup, and a UTF-8 to UTF-16
 * converter.
 */
#include "database/workbook_writer.h"

#include "database/biff8_workbook.h"
#include "database/csv_workbook.h"
#include "database/xlsx_workbook.h"

#include <cctype>

std::unique_ptr<WorkbookWriter> makeWorkbookWriter(WorkbookFormat format, const std::string& path)
{
    switch (format) {
    case WorkbookFormat::Xlsx:
        return std::make_unique<XlsxWorkbookWriter>(path);
    case WorkbookFormat::Csv:
        return std::make_unique<CsvWorkbookWriter>(path);
    case WorkbookFormat::Xls:
        // Xls and any value outside the enum fall through to the BIFF8 writer, so the result is
        // never null.
        break;
    }
    return std::make_unique<Biff8WorkbookWriter>(path);
}

namespace workbook {

std::string numberFormat(int decimals)
{
    // For example, 2 gives "0.00", and zero or a negative count gives "0".
    return decimals <= 0 ? "0" : "0." + std::string(size_t(decimals), '0');
}

const char* extension(WorkbookFormat format)
{
    switch (format) {
    case WorkbookFormat::Xlsx:
        return "xlsx";
    case WorkbookFormat::Csv:
        return "csv";
    case WorkbookFormat::Xls:
        break;
    }
    return "xls";
}

bool formatFromName(std::string_view name, WorkbookFormat* format)
{
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    // Names are matched through extension(). On no match, *format is left untouched.
    for (WorkbookFormat f : {WorkbookFormat::Xls, WorkbookFormat::Xlsx, WorkbookFormat::Csv}) {
        if (lower == extension(f)) {
            *format = f;
            return true;
        }
    }
    return false;
}

std::u16string utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < text.size()) {
        const unsigned char b = byte(i);
        char32_t cp = 0xFFFD;
        size_t length = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b < 0xF5) {
            const size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t k = 1;
            for (; k < need && i + k < text.size() && (byte(i + k) & 0xC0) == 0x80; ++k)
                v = (v << 6) | (byte(i + k) & 0x3F);
            const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
            // Rejects truncated sequences, overlong forms, values past U+10FFFF and encoded
            // surrogates.
            if (k == need && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000)) {
                cp = v;
                length = need;
            } else {
                // For example, with E2 82 41, the first two bytes become one U+FFFD and then 41
                // decodes on its own.
                length = k; // skip the broken sequence as one replacement
            }
        }
        // Code points above U+FFFF become a surrogate pair. For example, U+1F600 gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += length;
    }
    return out;
}

} // namespace workbook
