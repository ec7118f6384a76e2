// Our own texts for the workbook export and the alarm-log report: ids from
// string_table::kExportFirst, each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kExportFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kExportFirst + 0, u"Книга Excel 2007 (*.xlsx)|*.xlsx||",
     u"Excel 2007 workbook (*.xlsx)|*.xlsx||"},
    {kExportFirst + 1, u"Экспорт в Excel", u"Export to Excel"},
    {kExportFirst + 2, u"Записано %1 из %2 записей", u"%1 of %2 records written"},
    {kExportFirst + 3, u"Запись книги Excel", u"Workbook writer"},
    {kExportFirst + 4, u"Невозможно прочитать файл базы данных.", u"Cant read data base file."},
    {kExportFirst + 5,
     u"Использование: hlc20-export [--format xls|xlsx|csv] [-o ПАПКА] [--language ru|en] ФАЙЛ_ДНЯ...\n"
     u"Записывает каждый файл дня (ДДММГГГГ.db) в книгу Table_ДДММГГГГ.<формат> в папке ПАПКА\n"
     u"(по умолчанию текущая). Код выхода 0, только если записаны все файлы.\n"
     u"  --format xls|xlsx|csv  формат книги (по умолчанию xls)\n"
     u"  -o ПАПКА               папка для книг (по умолчанию текущая)\n"
     u"  --language ru|en       язык заголовков столбцов и сообщений (по умолчанию en)\n"
     u"  -h, --help             этот текст",
     u"Usage: hlc20-export [--format xls|xlsx|csv] [-o FOLDER] [--language ru|en] DAYFILE...\n"
     u"Writes each day file (DDMMYYYY.db) to the workbook Table_DDMMYYYY.<format> in FOLDER\n"
     u"(the current folder by default). Exit code 0 only when every file was written.\n"
     u"  --format xls|xlsx|csv  workbook format (default xls)\n"
     u"  -o FOLDER              folder for the workbooks (default: the current folder)\n"
     u"  --language ru|en       language of the column headings and messages (default en)\n"
     u"  -h, --help             this text"},
    {kExportFirst + 6, u"%1: записано %3 строк в %2", u"%1: %3 rows written to %2"},
    {kExportFirst + 7, u"Неизвестный параметр: %1", u"Unknown option: %1"},
    {kExportFirst + 8, u"Папка не найдена: %1", u"Folder not found: %1"},
    {kExportFirst + 9, u"Ход экспорта", u"Export progress"},
    {kExportFirst + 10, u"Текст CSV (*.csv)|*.csv||", u"CSV text (*.csv)|*.csv||"},
    {kExportFirst + 11, u"Невозможно запустить поток экспорта.",
     u"Unable to start the export thread."},
    {kExportFirst + 12, u"Невозможно запустить поток чтения журнала аварий.",
     u"Unable to start the thread that reads the event log."},
    {kExportFirst + 13, u"Связь", u"Link"},
    {kExportFirst + 14, u"%1: ещё %2 записей сверх того, что вмещают сутки, не экспортированы.",
     u"%1: %2 more records than a day can hold were not exported."},
    {kExportFirst + 15, u"%1: не записан: в %2 уже записан другой файл этого вызова.",
     u"%1: not written: %2 already holds another file of this call."},
};
// clang-format on
} // namespace

// Publishes the 16 texts above, ids kExportFirst+0 to +15 with no gap, counted by
// std::size(kTexts). Their arguments use numbered markers, which lets a text name them out of
// order: +6 puts %3, the row count, before %2 in both languages. The file-type filters +0 and +10
// are written as description|pattern and end in ||. In the usage text +5 the Russian version keeps
// the option names and format words exactly as typed on the command line; only the words standing
// for the folder and the day files are translated.
const string_table::OwnBlock string_table::kExportBlock = {string_table::kExportFirst, kTexts,
                                                           unsigned(std::size(kTexts))};
