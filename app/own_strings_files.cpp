// Our own texts for file errors and the system's reasons for them: ids from
// string_table::kFilesFirst, pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    nullptr, nullptr, // placeholder until the first text arrives
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kFilesBlock = {string_table::kFilesFirst, kPairs, 0};
