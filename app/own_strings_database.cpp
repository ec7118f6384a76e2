// Our own texts for the database window and the plot: ids from string_table::kDatabaseFirst,
// pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kDatabaseFirst + 0 */ u"", u"",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kDatabaseBlock = {string_table::kDatabaseFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
