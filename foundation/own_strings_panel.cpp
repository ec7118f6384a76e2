// Our own texts for the main window, start-up and the panel session: ids
// from string_table::kPanelFirst, each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kPanelFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kPanelFirst + 0, u"Выключен", u"Off"},
    {kPanelFirst + 1, u"Включен", u"On"},
    {kPanelFirst + 2, u"Мигает", u"Blinking"},
    {kPanelFirst + 3, u"Вспыхивает", u"Flashing"},
    {kPanelFirst + 4, u"Нет ответа", u"No answer"},
    {kPanelFirst + 5, u"Обмен данными", u"Exchanging data"},
    {kPanelFirst + 6, u"Местное время", u"Local time"},
    {kPanelFirst + 7, u"Регистров в секунду", u"Registers per second"},
    {kPanelFirst + 8, u"Насос", u"Pump"},
    {kPanelFirst + 9, u"Сигнальная лампа", u"Alarm beacon"},
    {kPanelFirst + 10, u"%1, %2", u"%1, %2"},
    {kPanelFirst + 11, u"Нет программы, которая открыла бы ссылку. Скопируйте адрес в браузер:\r\n\r\n%1",
     u"No program is set up to open web links. Copy the address into a browser:\r\n\r\n%1"},
    {kPanelFirst + 12, u"Операционная система", u"Operating system"},
    {kPanelFirst + 13, u"Ядро", u"Kernel"},
    {kPanelFirst + 14, u"Архитектура процессора", u"Processor architecture"},
    {kPanelFirst + 15, u"Имя компьютера", u"Computer name"},
    {kPanelFirst + 16, u"Число потоков процессора", u"Processor threads"},
    {kPanelFirst + 17, u"Процессор", u"Processor"},
    {kPanelFirst + 18, u"Плата", u"Board"},
    {kPanelFirst + 19, u"Оперативная память", u"Memory"},
    {kPanelFirst + 20, u"Свободная память", u"Memory available"},
    {kPanelFirst + 21, u"Версия Qt", u"Qt version"},
    {kPanelFirst + 22, u"Сборка программы", u"Program build"},
    {kPanelFirst + 23, u"Графическая платформа", u"Display platform"},
    {kPanelFirst + 24, u"Экран %1", u"Screen %1"},
    {kPanelFirst + 25, u"Команда АВТО не подтверждена насосом: %1",
     u"Pump AUTO was not confirmed: %1"},
    {kPanelFirst + 26, u"Команда ВЫКЛ не подтверждена насосом: %1",
     u"Pump OFF was not confirmed: %1"},
    {kPanelFirst + 27, u"Подключение…", u"Connecting…"},
    {kPanelFirst + 28, u"Невозможно запустить поток команды насосу.",
     u"Unable to start the thread of the pump command."},
    {kPanelFirst + 29, u"устарело", u"stale"},
    {kPanelFirst + 30, u"Связь: %1, адрес %2", u"Link: %1, address %2"},
    {kPanelFirst + 31, u"Запись в %1", u"Recording into %1"},
    {kPanelFirst + 32, u"Запись на паузе (%1)", u"Recording paused (%1)"},
    {kPanelFirst + 33, u"Запись не ведётся", u"Not recording"},
    {kPanelFirst + 34, u"Нет программы, которая открыла бы этот файл. Файл сохранён, скопируйте его путь:\r\n\r\n%1",
     u"No program is set up to open this file. The file is saved; copy its path:\r\n\r\n%1"},
    {kPanelFirst + 35, u"КБ", u"kB"},
    {kPanelFirst + 36, u"Активные аварии", u"Active alarms"},
};
// clang-format on
} // namespace

// Publishes the 37 texts above, ids kPanelFirst+0 to +36 with no gap, counted by
// std::size(kTexts). +0 to +3 are four display states: off, on, blinking and flashing. +12 to +24
// label facts about the computer and the program, such as the kernel, the memory and the Qt
// version, and +24 numbers each screen with %1. +25 and +26 report a pump command that was not
// confirmed, with the reason in %1. +10 is the same in both languages and only joins two texts
// with a comma. +11 and +34 leave an empty line before %1, so the link or path stands alone for
// copying.
const string_table::OwnBlock string_table::kPanelBlock = {string_table::kPanelFirst, kTexts,
                                                          unsigned(std::size(kTexts))};
