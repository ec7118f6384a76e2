// Our own texts for the settings window and the device search: ids from
// string_table::kSettingsFirst, each text with its id, Russian and English (the names are in
// tools/tools_text.h).
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kSettingsFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    // kRefusedNumber
    {kSettingsFirst + 0,
     u"Поле \u00AB%1\u00BB: введите целое число от %2 до %3.",
     u"Field \"%1\": enter a whole number from %2 to %3."},
    // kRefusedIpAddress
    {kSettingsFirst + 1,
     u"Поле \u00AB%1\u00BB: введите адрес IPv4 вида 192.168.0.10 (четыре числа от 0 до 255; "
     u"адреса 0.x.x.x, широковещательные и групповые не подходят).",
     u"Field \"%1\": enter an IPv4 address such as 192.168.0.10 (four numbers from 0 to 255; "
     u"0.x.x.x, broadcast and multicast addresses cannot be used)."},
    // kRefusedLongPort
    {kSettingsFirst + 2,
     u"Поле \u00AB%1\u00BB: имя порта длиннее %2 символов.",
     u"Field \"%1\": the port name is longer than %2 characters."},
    // kRefusedEmptyPort
    {kSettingsFirst + 3,
     u"Поле \u00AB%1\u00BB: выберите порт из списка или введите путь к устройству.",
     u"Field \"%1\": choose a port from the list or type a device path."},
    // kStopAtFirst
    {kSettingsFirst + 4,
     u"Остановить поиск на первом найденном устройстве",
     u"Stop at the first controller found"},
    // kProgressFormat
    {kSettingsFirst + 5,
     u"Порт %1 из %2, настройка %3 из %4, адрес %5",
     u"Port %1 of %2, setting %3 of %4, address %5"},
    // kTimeLeft
    {kSettingsFirst + 6, u"Осталось не более %1", u"At most %1 left"},
    // kTimeLeftUnknown
    {kSettingsFirst + 7, u"Оценка оставшегося времени...", u"Estimating the time left..."},
    // kDurationFormat
    {kSettingsFirst + 8, u"%1 мин %2 с", u"%1 min %2 s"},
    // kProgressName
    {kSettingsFirst + 9, u"Ход поиска", u"Search progress"},
    // kStopping
    {kSettingsFirst + 10, u"Поиск останавливается...", u"Stopping the search..."},
    // kColourSample
    {kSettingsFirst + 11, u"%1 %2", u"%1 %2"},
    // kPortFieldHint
    {kSettingsFirst + 12,
     u"Порт из списка или путь к устройству, например /dev/ttyUSB0",
     u"A port from the list or a device path, for example /dev/ttyUSB0"},
    // kSearchListName
    {kSettingsFirst + 13, u"Найденные устройства", u"Found devices"},
    // kStatusName
    {kSettingsFirst + 14, u"Состояние поиска", u"Search status"},
    // kUnsavedQuestion
    {kSettingsFirst + 15,
     u"Настройки изменены, но не сохранены. Сохранить их?\r\n"
     u"\u00ABНе сохранять\u00BB вернёт настройки, действовавшие до открытия окна.",
     u"The settings have been changed but not saved. Save them?\r\n"
     u"Discard returns to the settings in use before this window was opened."},
    {kSettingsFirst + 16, u"Не сохранять", u"Discard"}, // kDiscardButton
    // kSearchStoppedNothing
    {kSettingsFirst + 17, u"Поиск остановлен. Устройства не найдены.",
     u"Search stopped. No controller was found."},
    // kSearchStoppedFound
    {kSettingsFirst + 18,
     u"Поиск остановлен. Найденные до остановки устройства\r\nперечислены в списке ниже.",
     u"Search stopped. The devices found before the stop are listed below."},
    // kFindEstimate
    {kSettingsFirst + 19,
     u"Портов для поиска: %1. Поиск займёт не более %2; с остановкой на первом найденном "
     u"устройстве обычно меньше. USB-адаптеры проверяются первыми.",
     u"Ports to search: %1. The search takes at most %2, usually less when it stops at the "
     u"first controller found. USB adapters are tried first."},
};
// clang-format on
} // namespace

// The block pairs the first id with the table and its length; std::size counts the 20 entries when
// the program is compiled. Their ids run from kSettingsFirst + 0 to + 19 in array order with no
// gap, so entry i carries id kSettingsFirst + i; a new text keeps that only when it takes the next
// number and goes at the end. Both languages of an entry use the same %n markers, so one set of
// arguments fills either, as with the %1 to %5 of kProgressFormat.
const string_table::OwnBlock string_table::kSettingsBlock = {string_table::kSettingsFirst, kTexts,
                                                             unsigned(std::size(kTexts))};
