// Our own texts for the database window and the plot: ids from string_table::kDatabaseFirst,
// each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kDatabaseFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kDatabaseFirst + 0, u"Введите положительное целое число.", u"Enter a positive whole number."},
    {kDatabaseFirst + 1, u"Введите число.", u"Enter a number."},
    {kDatabaseFirst + 2, u"Календарь...", u"Calendar..."},
    {kDatabaseFirst + 3, u"Загрузка файла \"%s\"...", u"Loading file \"%s\"..."},
    {kDatabaseFirst + 4, u"За %s файла базы данных нет.", u"There is no data base file for %s."},
    {kDatabaseFirst + 5, u"Запись", u"Record"},
    {kDatabaseFirst + 6, u"Пауза", u"Pause"},
    {kDatabaseFirst + 7, u"Стоп", u"Stop"},
    {kDatabaseFirst + 8, u"Курсор", u"Cursor"},
    {kDatabaseFirst + 9, u"Масштаб", u"Zoom"},
    {kDatabaseFirst + 10, u"Масштаб рамкой", u"Box zoom"},
    {kDatabaseFirst + 11, u"Весь день", u"Whole day"},
    {kDatabaseFirst + 12, u"Назад", u"Back"},
    {kDatabaseFirst + 13, u"Вперёд", u"Forward"},
    {kDatabaseFirst + 14, u"График", u"Plot"},
    {kDatabaseFirst + 15, u"Показать ряд %s", u"Show series %s"},
    {kDatabaseFirst + 16, u"Данные ряда %s", u"Data of series %s"},
    {kDatabaseFirst + 17, u"Максимум ряда %s", u"Maximum of series %s"},
    {kDatabaseFirst + 18, u"Цвет ряда %s", u"Colour of series %s"},
    {kDatabaseFirst + 19, u"нет связи", u"no link"},
    {kDatabaseFirst + 20, u"нет записи", u"no record"},
    {kDatabaseFirst + 21, u"Отправить видимый интервал в Excel (%s - %s)",
     u"Export the visible span to Excel (%s - %s)"},
    {kDatabaseFirst + 22, u"Файл \"%s\" не загружен: %s", u"File \"%s\" was not loaded: %s"},
    {kDatabaseFirst + 23, u"Файл \"%s\" содержит больше записей, чем вмещают сутки: показаны первые %s, пропущено %s.",
     u"File \"%s\" holds more records than a day can: the first %s are shown, %s were ignored."},
};
// clang-format on
} // namespace

// Publishes the 24 texts above as the block starting at kDatabaseFirst. The count comes from
// std::size(kTexts), so an added entry is counted without touching this line. Each entry's id is
// kDatabaseFirst plus its index, from +0 to +23, with no gap. Unlike the other blocks, these texts
// mark their arguments with %s rather than numbered markers, and each Russian text carries as many
// %s as its English one: +21 has two, for the two ends of the visible span, and +23 has three, for
// the file, the records shown and the records ignored.
const string_table::OwnBlock string_table::kDatabaseBlock = {string_table::kDatabaseFirst, kTexts,
                                                             unsigned(std::size(kTexts))};
