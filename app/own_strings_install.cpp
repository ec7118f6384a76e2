// Our own texts for the installed program and access to serial ports: ids from
// string_table::kInstallFirst, pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    nullptr, nullptr, // placeholder until the first text arrives
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kInstallBlock = {string_table::kInstallFirst, kPairs, 0};
