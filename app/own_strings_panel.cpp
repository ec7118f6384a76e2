// Our own texts for the main window, start-up and the panel session: ids
// from string_table::kPanelFirst, pairs (Russian, English) in id order.
#include "app/language.h"

#include <iterator>

namespace {
// clang-format off
const char16_t* const kPairs[] = {
    /* kPanelFirst + 0 */ u"Выключен", u"Off",
    /* kPanelFirst + 1 */ u"Включен", u"On",
    /* kPanelFirst + 2 */ u"Мигает", u"Blinking",
    /* kPanelFirst + 3 */ u"Вспыхивает", u"Flashing",
    /* kPanelFirst + 4 */ u"Нет ответа", u"No answer",
    /* kPanelFirst + 5 */ u"Обмен данными", u"Exchanging data",
    /* kPanelFirst + 6 */ u"Местное время", u"Local time",
    /* kPanelFirst + 7 */ u"Регистров в секунду", u"Registers per second",
    /* kPanelFirst + 8 */ u"Насос", u"Pump",
    /* kPanelFirst + 9 */ u"Сигнальная лампа", u"Alarm beacon",
    /* kPanelFirst + 10 */ u"%1, %2", u"%1, %2",
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kPanelBlock = {string_table::kPanelFirst, kPairs,
                                                          unsigned(std::size(kPairs) / 2)};
