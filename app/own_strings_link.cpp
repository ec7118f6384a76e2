// Our own texts for a link that broke and is being mended: ids from
// string_table::kLinkFirst, pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    nullptr, nullptr, // placeholder until the first text arrives
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kLinkBlock = {string_table::kLinkFirst, kPairs, 0};
