/*
 * Looks a text up by id and language. Ids from kPanelFirst upwards are searched first in the
 * program's own blocks, and any id not found there is read from the shared table.
 */
#include "foundation/language.h"

// Element 2 * id + language; language 0 = Russian, 1 = English.
extern const char16_t* const kStringTable[2 * string_table::kCount];

namespace string_table {

std::span<const OwnBlock* const> ownBlocks()
{
    static const OwnBlock* const blocks[] = {&kPanelBlock,    &kSettingsBlock, &kParamsBlock,
                                             &kDatabaseBlock, &kExportBlock,   &kLinkBlock,
                                             &kFilesBlock,    &kInstallBlock,  &kStationBlock};
    return blocks;
}

const char16_t* text(unsigned id, Language language)
{
    const unsigned lang = unsigned(language);
    if (id >= kPanelFirst) {
        for (const OwnBlock* block : ownBlocks()) {
            // Skips a block whose range first..first+kBlockSize-1 does not hold the id; the
            // subtraction runs only once id >= first, so it cannot wrap.
            if (id < block->first || id - block->first >= kBlockSize)
                continue;
            for (const OwnText& t : *block) {
                if (t.id == id) {
                    const char16_t* s = lang == 0 ? t.russian : t.english;
                    return s ? s : u"";
                }
            }
        }
    }
    // An id at or beyond kCount reads the entry of id 0 instead, and a null entry gives an empty
    // string.
    const unsigned index = (id < kCount) ? 2 * id + lang : lang;
    const char16_t* s = kStringTable[index];
    return s ? s : u"";
}

} // namespace string_table
