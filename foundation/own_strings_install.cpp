// Our own texts for the installed program and access to serial ports: ids from
// string_table::kInstallFirst, pairs (Russian, English) in id order.
#include "foundation/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kInstallFirst + 0: kPortAccessDenied, %1 device, %2 its group */
    u"Порт %1 есть, но у этого пользователя нет права открыть его. Доступ к последовательным "
    u"портам дает группа \"%2\". Добавьте себя в нее командой\r\n\r\n"
    u"    sudo usermod -aG %2 $USER\r\n\r\n"
    u"затем выйдите из системы и войдите снова.",
    u"The port %1 exists, but this user may not open it. Serial ports are open to the members of "
    u"the group \"%2\". Join it with the command\r\n\r\n"
    u"    sudo usermod -aG %2 $USER\r\n\r\n"
    u"then log out and log in again.",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kInstallBlock = {string_table::kInstallFirst, kPairs,
                                                            unsigned(std::size(kPairs) / 2)};
