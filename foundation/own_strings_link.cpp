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
    {kLinkFirst + 2, u"Нет ответа", u"No answer"},
    // %1 the port's device, %2 the reason
    {kLinkFirst + 3, u"%1: %2. Выберите порт в окне \u00ABНастройки\u00BB.",
     u"%1: %2. Choose the port in Settings."},
    {kLinkFirst + 4, u"такого устройства нет", u"no such device"},
    {kLinkFirst + 5, u"порт не открылся (возможно, он занят другой программой)",
     u"the port did not open (another program may be using it)"},
    // %1 address, %2 port, %3 the reason
    {kLinkFirst + 6,
     u"%1:%2: %3. Проверьте IP-адрес и порт в окне \u00ABНастройки\u00BB, питание прибора и сеть.",
     u"%1:%2: %3. Check the IP address and port in Settings, that the device is on and the network."},
    {kLinkFirst + 7, u"соединение отклонено (на этом порту никто не ждёт соединений)",
     u"connection refused (nothing listens on that port)"},
    {kLinkFirst + 8, u"нет ответа за отведённое время", u"timed out"},
    {kLinkFirst + 9, u"нет маршрута к этому адресу", u"no route to that address"},
    // %1 first register, %2 device address, %3 port or address:port
    {kLinkFirst + 10,
     u"Запрос: чтение регистров %1 и следующего с адреса прибора %2 через %3. "
     u"Проверьте адрес прибора, скорость и протокол в окне \u00ABНастройки\u00BB и кабель.",
     u"Request: reading registers %1 and the next from device address %2 over %3. "
     u"Check the device address, speed and protocol in Settings, and the cable."},
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kLinkBlock = {string_table::kLinkFirst, kTexts,
                                                         unsigned(std::size(kTexts))};
