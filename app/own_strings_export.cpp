// Our own texts for the workbook export and the alarm-log report: ids from string_table::kExportFirst,
// pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kExportFirst + 0 */ u"", u"",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kExportBlock = {string_table::kExportFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
