// The bilingual string table: element 2 * id + language (0 = Russian,
// 1 = English).
#include "app/language.h"

extern const char16_t* const kStringTable[2 * string_table::kCount];
const char16_t* const kStringTable[2 * string_table::kCount] = {
    /*   0 */ u"", u"",
    /*   1 */ u"Предуприждение", u"Warning",
    /*   2 */ u"Ошибка", u"Error",
};
