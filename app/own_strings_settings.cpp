// Our own texts for the settings window and the device search: ids from string_table::kSettingsFirst,
// pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kSettingsFirst + 0 */ u"", u"",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kSettingsBlock = {string_table::kSettingsFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
