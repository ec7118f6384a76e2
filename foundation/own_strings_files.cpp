// Our own texts for file errors and the system's reasons for them: ids from
// string_table::kFilesFirst, each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kFilesFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kFilesFirst + 0, u"на диске нет свободного места", u"no space left on the disk"},
    {kFilesFirst + 1, u"нет прав доступа", u"no permission"},
    {kFilesFirst + 2, u"диск доступен только для чтения", u"the disk is read-only"},
    {kFilesFirst + 3, u"файл достиг предельного размера, разрешённого системой",
     u"the file has reached the largest size the system allows"},
    {kFilesFirst + 4, u"исчерпана дисковая квота", u"the disk quota is used up"},
    {kFilesFirst + 5, u"ошибка ввода-вывода диска", u"input/output error on the disk"},
    {kFilesFirst + 6, u"файл или папка не найдены", u"the file or folder does not exist"},
    {kFilesFirst + 7, u"файл занят другой программой", u"the file is in use by another program"},
    {kFilesFirst + 8, u"системная ошибка %1: %2", u"system error %1: %2"},
    {kFilesFirst + 9, u"причина неизвестна", u"reason unknown"},
    {kFilesFirst + 10, u"Запись остановлена: не удалось открыть файл базы данных %1: %2.",
     u"Recording stopped: the database file %1 could not be opened: %2."},
    {kFilesFirst + 11, u"Запись остановлена: не удалось создать файл базы данных %1: %2.",
     u"Recording stopped: the database file %1 could not be created: %2."},
    {kFilesFirst + 12, u"Запись остановлена: не удалось записать в файл базы данных %1: %2. Записанные ранее данные сохранены.",
     u"Recording stopped: the database file %1 could not be written: %2. The records written before are kept."},
    {kFilesFirst + 13, u"Сегодняшний файл базы данных %1 содержит записи другой даты или другого формата, дописывать в него нельзя.\r\nПереименовать его в %2 и начать новый файл? Он останется в списке базы данных.\r\n\"Нет\" остановит запись, файл останется как есть.",
     u"Today's database file %1 holds records of another date or another layout and cannot be continued.\r\nRename it to %2 and start a new file? It stays in the database list.\r\nNo stops recording and leaves the file as it is."},
    {kFilesFirst + 14, u"Файл базы данных %1 переименован в %2 и остаётся в списке базы данных. Запись продолжается в новый файл.",
     u"The database file %1 was renamed to %2 and stays in the database list. Recording goes on in a new file."},
    {kFilesFirst + 15, u"Запись остановлена: не удалось переименовать файл базы данных %1: %2. Файл оставлен как есть.",
     u"Recording stopped: the database file %1 could not be renamed: %2. The file is left as it is."},
    {kFilesFirst + 16, u"Запись остановлена: сегодняшний файл базы данных %1 нельзя дописать (другая дата, другой формат или повреждённый заголовок); файл оставлен без изменений.",
     u"Recording stopped: today's database file %1 cannot be continued (another date, another layout or a damaged header); the file is left untouched."},
    {kFilesFirst + 17, u"Не удалось сохранить файл %1: %2.",
     u"The file %1 could not be saved: %2."},
    {kFilesFirst + 18, u"Не удалось прочитать файл %1: %2.", u"The file %1 could not be read: %2."},
    {kFilesFirst + 19, u"%1\r\nПричина: %2.", u"%1\r\nReason: %2."},
    {kFilesFirst + 20, u"на месте файла находится папка",
     u"a folder stands in the place of the file"},
    {kFilesFirst + 21, u"это не обычный файл (канал, сокет или устройство)",
     u"it is not an ordinary file (a pipe, a socket or a device)"},
    {kFilesFirst + 22, u"текст файла не соответствует его кодировке",
     u"the file's text is not valid in its encoding"},
    {kFilesFirst + 23, u"файл больше 1 МБ", u"the file is larger than 1 MB"},
    {kFilesFirst + 24, u"Сегодняшний файл базы данных %1 был заменён другим файлом во время записи. Тот файл сохранён как %2 и остаётся в списке базы данных; запись продолжается в %1, не затрагивая его.",
     u"Today's day file %1 was replaced by another file while it was recorded. That file is kept as %2 and stays in the database list; recording goes on in %1 without touching it."},
    {kFilesFirst + 25, u"в этот файл сейчас идёт запись. Остановите запись кнопкой \u00ABСтоп\u00BB, затем удалите файл",
     u"this file is being recorded now. Stop the recording with the Stop button, then delete the file"},
};
// clang-format on
} // namespace

// Publishes the 26 texts above, ids kFilesFirst+0 to +25 with no gap, counted by
// std::size(kTexts). Entries +0 to +9, +20 to +23 and +25 are reasons: lower-case phrases without
// a closing full stop, shaped to stand in the %2 of a message such as +17, +18 or +19, which add
// the stop themselves. +20 and +21 describe the two refusals of outside_file::open, EISDIR and
// EINVAL. +8 carries a number and a text for any other reason, and +9 stands where none is known.
// Multi-line texts break lines with \r\n, and in +13 the answer No stops recording.
const string_table::OwnBlock string_table::kFilesBlock = {string_table::kFilesFirst, kTexts,
                                                          unsigned(std::size(kTexts))};
