/*
 * Maps an id and a language to one element of the flat table and never returns null.
 */
#include "app/language.h"

// Element 2 * id + language; language 0 = Russian, 1 = English.
extern const char16_t* const kStringTable[2 * string_table::kCount];

namespace string_table {

const char16_t* text(unsigned id, int language)
{
    const unsigned lang = (language == 1) ? 1u : 0u;
    // Id 2 in English is element 5; id 400 in English falls to element 1.
    const unsigned index = (id < kCount) ? 2 * id + lang : lang;
    const char16_t* s = kStringTable[index];
    return s ? s : u"";
}

} // namespace string_table
