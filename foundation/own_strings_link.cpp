// Our own texts for a link that broke and is being mended: ids from
// string_table::kLinkFirst, pairs (Russian, English) in id order.
#include "foundation/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kLinkFirst + 0 */ u"Связь потеряна, переподключение…", u"Connection lost, reconnecting…",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kLinkBlock = {string_table::kLinkFirst, kPairs,
                                                         unsigned(std::size(kPairs) / 2)};
