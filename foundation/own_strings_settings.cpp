// Our own texts for the settings window and the device search: ids from
// string_table::kSettingsFirst, pairs (Russian, English) in id order (the names are in
// tools/tools_text.h).
#include "foundation/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kRefusedNumber */
    u"Поле \u00AB%1\u00BB: введите целое число от %2 до %3.",
    u"Field \"%1\": enter a whole number from %2 to %3.",
    /* kRefusedIpAddress */
    u"Поле \u00AB%1\u00BB: введите адрес IPv4 вида 192.168.0.10 (четыре числа от 0 до 255; "
    u"адреса 0.x.x.x, широковещательные и групповые не подходят).",
    u"Field \"%1\": enter an IPv4 address such as 192.168.0.10 (four numbers from 0 to 255; "
    u"0.x.x.x, broadcast and multicast addresses cannot be used).",
    /* kRefusedLongPort */
    u"Поле \u00AB%1\u00BB: имя порта длиннее %2 символов.",
    u"Field \"%1\": the port name is longer than %2 characters.",
    /* kRefusedEmptyPort */
    u"Поле \u00AB%1\u00BB: выберите порт из списка или введите путь к устройству.",
    u"Field \"%1\": choose a port from the list or type a device path.",
    /* kStopAtFirst */
    u"Остановить поиск на первом найденном устройстве",
    u"Stop at the first controller found",
    /* kProgressFormat */
    u"Порт %1 из %2, настройка %3 из %4, адрес %5",
    u"Port %1 of %2, setting %3 of %4, address %5",
    /* kTimeLeft */
    u"Осталось не более %1",
    u"At most %1 left",
    /* kTimeLeftUnknown */
    u"Оценка оставшегося времени...",
    u"Estimating the time left...",
    /* kDurationFormat */
    u"%1 мин %2 с",
    u"%1 min %2 s",
    /* kProgressName */
    u"Ход поиска",
    u"Search progress",
    /* kStopping */
    u"Поиск останавливается...",
    u"Stopping the search...",
    /* kColourSample */
    u"%1 %2",
    u"%1 %2",
    /* kPortFieldHint */
    u"Порт из списка или путь к устройству, например /dev/ttyUSB0",
    u"A port from the list or a device path, for example /dev/ttyUSB0",
    /* kSearchListName */
    u"Найденные устройства",
    u"Found devices",
    /* kStatusName */
    u"Состояние поиска",
    u"Search status",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kSettingsBlock = {string_table::kSettingsFirst, kPairs,
                                                             unsigned(std::size(kPairs) / 2)};
