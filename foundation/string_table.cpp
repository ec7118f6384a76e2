#include "foundation/language.h"

// Element 2 * id + language; language 0 = Russian, 1 = English.
extern const char16_t* const kStringTable[2 * string_table::kCount];

namespace string_table {

const char16_t* text(unsigned id, int language)
{
    const unsigned lang = (language == 1) ? 1u : 0u;
    if (id >= kPanelFirst) {
        for (const OwnBlock* block :
             {&kPanelBlock, &kSettingsBlock, &kParamsBlock, &kDatabaseBlock, &kExportBlock,
              &kLinkBlock, &kFilesBlock, &kInstallBlock, &kStationBlock}) {
            if (id >= block->first && id - block->first < block->count) {
                const char16_t* s = block->pairs[2 * (id - block->first) + lang];
                return s ? s : u"";
            }
        }
    }
    const unsigned index = (id < kCount) ? 2 * id + lang : lang;
    const char16_t* s = kStringTable[index];
    return s ? s : u"";
}

} // namespace string_table
