// Our own texts for the installed program and access to serial ports: ids from
// string_table::kInstallFirst, each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kInstallFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    // kPortAccessDenied, %1 device, %2 its group
    {kInstallFirst + 0,
     u"Порт %1 есть, но у этого пользователя нет права открыть его. Доступ к последовательным "
     u"портам дает группа \"%2\". Добавьте себя в нее командой\r\n\r\n"
     u"    sudo usermod -aG %2 $USER\r\n\r\n"
     u"затем выйдите из системы и войдите снова.",
     u"The port %1 exists, but this user may not open it. Serial ports are open to the members of "
     u"the group \"%2\". Join it with the command\r\n\r\n"
     u"    sudo usermod -aG %2 $USER\r\n\r\n"
     u"then log out and log in again."},
    // kSecondCopy
    {kInstallFirst + 1, u"Обнаружен запуск второй копии программы. Запуск невозможен.",
     u"Detected the launch of the second copy. Can not run."},
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kInstallBlock = {string_table::kInstallFirst, kTexts,
                                                            unsigned(std::size(kTexts))};
