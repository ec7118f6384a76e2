// Our own texts for the parameter editor and parameter files: ids from string_table::kParamsFirst,
// pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kParamsFirst + 0 */ u"", u"",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kParamsBlock = {string_table::kParamsFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
