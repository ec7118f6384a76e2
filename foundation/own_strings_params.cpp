// Our own texts for the parameter editor and parameter files: ids from string_table::kParamsFirst,
// each text with its id, Russian and English.
#include "foundation/language.h"

#include <iterator>

namespace {
using string_table::kParamsFirst;

// clang-format off
const string_table::OwnText kTexts[] = {
    {kParamsFirst + 0, u"", u""},
    // not a number
    {kParamsFirst + 1,
     u"\"%1\" \u2014 \u043d\u0435 \u0447\u0438\u0441\u043b\u043e.\r\n%2",
     u"\"%1\" is not a number.\r\n%2"},
    // out-of-range mark
    {kParamsFirst + 2,
     u"\u0432\u043d\u0435 \u043f\u0440\u0435\u0434\u0435\u043b\u043e\u0432",
     u"out of range"},
    // write refused
    {kParamsFirst + 3,
     u"\u0417\u0430\u043f\u0438\u0441\u044c \u043e\u0442\u043c\u0435\u043d\u0435\u043d\u0430: \u0437\u043d\u0430\u0447\u0435\u043d\u0438\u044f \u0432\u043d\u0435 \u0434\u043e\u043f\u0443\u0441\u0442\u0438\u043c\u044b\u0445 \u043f\u0440\u0435\u0434\u0435\u043b\u043e\u0432 \u0432 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e \u043d\u0435 \u0437\u0430\u043f\u0438\u0441\u044b\u0432\u0430\u044e\u0442\u0441\u044f. \u0418\u0441\u043f\u0440\u0430\u0432\u044c\u0442\u0435 \u0438\u0445:\r\n%1",
     u"Nothing was written: values out of range are never written to the device. Correct them:\r\n%1"},
    // one line of that list
    {kParamsFirst + 4, u"%1 = %2 (\u043e\u0442 %3 \u0434\u043e %4)", u"%1 = %2 (from %3 to %4)"},
    // restart failed
    {kParamsFirst + 5,
     u"\u0423\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e \u043d\u0435 \u043f\u0440\u0438\u043d\u044f\u043b\u043e \u043a\u043e\u043c\u0430\u043d\u0434\u0443 \u043f\u0435\u0440\u0435\u0437\u0430\u043f\u0443\u0441\u043a\u0430 (\u043a\u043e\u0434 %1). \u041f\u0435\u0440\u0435\u0437\u0430\u043f\u0443\u0441\u043a \u043d\u0435 \u0432\u044b\u043f\u043e\u043b\u043d\u0435\u043d.",
     u"The device did not accept the restart command (code %1). It was not restarted."},
    // compare button
    {kParamsFirst + 6,
     u"\u0421\u0440\u0430\u0432\u043d\u0438\u0442\u044c \u0441 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e\u043c",
     u"Compare with device"},
    // compare: nothing differs
    {kParamsFirst + 7,
     u"\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b \u043f\u0430\u043d\u0435\u043b\u0438 \u0441\u043e\u0432\u043f\u0430\u0434\u0430\u044e\u0442 \u0441 \u043f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u0430\u043c\u0438 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u0430.",
     u"The editor's parameters are the same as the device's."},
    // compare caption
    {kParamsFirst + 8,
     u"\u0421\u0440\u0430\u0432\u043d\u0435\u043d\u0438\u0435 \u0441 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e\u043c",
     u"Compare with device"},
    // compare hint
    {kParamsFirst + 9,
     u"\u042d\u0442\u0438 \u043f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b \u043e\u0442\u043b\u0438\u0447\u0430\u044e\u0442\u0441\u044f. \u041e\u0442\u043c\u0435\u0442\u044c\u0442\u0435 \u0442\u0435, \u0434\u043b\u044f \u043a\u043e\u0442\u043e\u0440\u044b\u0445 \u043d\u0443\u0436\u043d\u043e \u0432\u0437\u044f\u0442\u044c \u0437\u043d\u0430\u0447\u0435\u043d\u0438\u0435 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u0430; \u043e\u0441\u0442\u0430\u043b\u044c\u043d\u044b\u0435 \u043e\u0441\u0442\u0430\u043d\u0443\u0442\u0441\u044f \u043e\u0442\u043c\u0435\u0447\u0435\u043d\u043d\u044b\u043c\u0438 \u043a \u0437\u0430\u043f\u0438\u0441\u0438.",
     u"These parameters differ. Tick those for which the device's value is to be kept; the others stay marked for writing."},
    // compare columns
    {kParamsFirst + 10, u"\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440", u"Parameter"},
    {kParamsFirst + 11, u"\u041f\u0430\u043d\u0435\u043b\u044c", u"Editor"},
    {kParamsFirst + 12,
     u"\u0423\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e",
     u"Device"},
    {kParamsFirst + 13,
     u"\u0412\u0437\u044f\u0442\u044c \u0438\u0437 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u0430",
     u"Keep device value"},
    // print button
    {kParamsFirst + 14, u"\u041f\u0440\u043e\u0442\u043e\u043a\u043e\u043b...", u"Printout..."},
    // print title
    {kParamsFirst + 15,
     u"\u041f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b \u0425\u041b\u041a-20",
     u"HLC-20 parameters"},
    // station line
    {kParamsFirst + 16,
     u"\u0421\u0442\u0430\u043d\u0446\u0438\u044f: %1, \u0430\u0434\u0440\u0435\u0441 %2",
     u"Station: %1, address %2"},
    // offline station
    {kParamsFirst + 17,
     u"\u0421\u0442\u0430\u043d\u0446\u0438\u044f: \u043d\u0435 \u043f\u043e\u0434\u043a\u043b\u044e\u0447\u0435\u043d\u0430 (\u043f\u0430\u0440\u0430\u043c\u0435\u0442\u0440\u044b \u043f\u0430\u043d\u0435\u043b\u0438)",
     u"Station: not connected (editor values)"},
    // date line
    {kParamsFirst + 18, u"\u0414\u0430\u0442\u0430: %1", u"Date: %1"},
    // value column
    {kParamsFirst + 19, u"\u0417\u043d\u0430\u0447\u0435\u043d\u0438\u0435", u"Value"},
    // print filter
    {kParamsFirst + 20,
     u"\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442 HTML (*.html);;\u0422\u0435\u043a\u0441\u0442 (*.txt)",
     u"HTML document (*.html);;Text (*.txt)"},
    // printout saved
    {kParamsFirst + 21,
     u"\u041f\u0440\u043e\u0442\u043e\u043a\u043e\u043b \u0441\u043e\u0445\u0440\u0430\u043d\u0435\u043d:\r\n%1",
     u"Printout saved:\r\n%1"},
    // printout failed
    {kParamsFirst + 22,
     u"\u041d\u0435 \u0443\u0434\u0430\u043b\u043e\u0441\u044c \u0437\u0430\u043f\u0438\u0441\u0430\u0442\u044c \u0444\u0430\u0439\u043b:\r\n%1",
     u"The file could not be written:\r\n%1"},
    // firmware line
    {kParamsFirst + 23,
     u"\u0412\u0435\u0440\u0441\u0438\u044f \u041f\u041e: %1",
     u"Firmware version: %1"},
    // file loaded with out-of-range values
    {kParamsFirst + 24,
     u"\u0424\u0430\u0439\u043b \u0437\u0430\u0433\u0440\u0443\u0436\u0435\u043d, \u043d\u043e \u044d\u0442\u0438 \u0437\u043d\u0430\u0447\u0435\u043d\u0438\u044f \u0432\u043d\u0435 \u0434\u043e\u043f\u0443\u0441\u0442\u0438\u043c\u044b\u0445 \u043f\u0440\u0435\u0434\u0435\u043b\u043e\u0432 \u0438 \u043d\u0435 \u0431\u0443\u0434\u0443\u0442 \u0437\u0430\u043f\u0438\u0441\u0430\u043d\u044b \u0432 \u0443\u0441\u0442\u0440\u043e\u0439\u0441\u0442\u0432\u043e:\r\n%1",
     u"The file was loaded, but these values are out of range and will not be written to the device:\r\n%1"},
    // compare dialog buttons
    {kParamsFirst + 25, u"\u041e\u0442\u043c\u0435\u043d\u0430", u"Cancel"},
    {kParamsFirst + 26, u"\u041f\u0440\u0438\u043c\u0435\u043d\u0438\u0442\u044c", u"Apply"},
    // changed mark in the printout
    {kParamsFirst + 27,
     u"\u043d\u0435 \u0437\u0430\u043f\u0438\u0441\u0430\u043d\u043e",
     u"not written"},
    // a failed request's message, then the link's result text
    {kParamsFirst + 28, u"%1\r\n\u0421\u0432\u044f\u0437\u044c: %2", u"%1\r\nLink: %2"},
    // kWriteCancelled
    {kParamsFirst + 29,
     u"Запись параметров прервана: не все параметры записаны в прибор. "
     u"Нажмите \u00ABЗаписать\u00BB снова, чтобы записать остальные.",
     u"Writing was cancelled: not all parameters reached the device. "
     u"Press Write again to write the rest."},
    // kReadCancelled
    {kParamsFirst + 30, u"Чтение параметров прервано: не все значения прочитаны из прибора.",
     u"Reading was cancelled: not all values were read from the device."},
    {kParamsFirst + 31, u"Повторить", u"Try Again"},   // kTryAgainButton
    {kParamsFirst + 32, u"Продолжить", u"Continue"},   // kContinueButton
};
// clang-format on
} // namespace

const string_table::OwnBlock string_table::kParamsBlock = {string_table::kParamsFirst, kTexts,
                                                           unsigned(std::size(kTexts))};
