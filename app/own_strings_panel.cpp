// Our own texts for the main window, start-up and the panel session: ids from string_table::kPanelFirst,
// pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kPanelFirst + 0 */ u"", u"",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kPanelBlock = {string_table::kPanelFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
