// Our own texts for a link that broke and is being mended: ids from
// string_table::kLinkFirst, each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kLinkFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kLinkFirst + 0, u"Связь потеряна, переподключение…", u"Connection lost, reconnecting…"},
    {kLinkFirst + 1, u"Опрос остановлен из-за внутренней ошибки; отключитесь и подключитесь снова",
     u"Polling stopped on an internal fault; disconnect and connect again"},
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kLinkBlock = {string_table::kLinkFirst, kTexts,
                                                         unsigned(std::size(kTexts))};
