#pragma once
// The string ids the parameter editor, its files and its start use. The
// maker's table gives most of them; our own additions live in
// foundation/own_strings_params.cpp from string_table::kParamsFirst.

#include "foundation/language.h"

#include <QStringList>

namespace param_text {

// Captions of message boxes and windows.
constexpr unsigned kWarning = 1;         // "Warning"
constexpr unsigned kError = 2;           // "Error"
constexpr unsigned kEditorCaption = 9;   // the editor's caption (found by the main window)
constexpr unsigned kVersionCaption = 13; // caption of the firmware dialog
constexpr unsigned kSettingsCaption = 55;
constexpr unsigned kEditorNotStarted = 59;

// Items and the description area.
constexpr unsigned kItemName = 211; // "[ %d address ] %s"
constexpr unsigned kRangeInt = 212; // value must be in %d..%d
constexpr unsigned kRangeOneDec = 213;
constexpr unsigned kRangeTwoDec = 214;
constexpr unsigned kRangeLineInt = 215; // "[ from %d to %d ] : [ default %d ]"
constexpr unsigned kRangeLineOneDec = 216;
constexpr unsigned kRangeLineTwoDec = 217;

// Questions and reports.
constexpr unsigned kUnsavedChanges = 218;
constexpr unsigned kReadFailed = 219;
constexpr unsigned kWriteFailed = 220; // also a key that could not be saved
constexpr unsigned kWriteDone = 221;
constexpr unsigned kReadDone = 222;
constexpr unsigned kResetQuestion = 223;
constexpr unsigned kFileFilter = 224;
constexpr unsigned kFileSaved = 225;
constexpr unsigned kFileLoaded = 226;

// Controls of the editor window.
constexpr unsigned kExpandAll = 227;
constexpr unsigned kCollapseAll = 228;
constexpr unsigned kResetButton = 229;
constexpr unsigned kSaveButton = 230;
constexpr unsigned kLoadButton = 231;
constexpr unsigned kRestartButton = 232;
constexpr unsigned kWriteOnlyChanged = 233;
constexpr unsigned kWriteButton = 234;
constexpr unsigned kReadButton = 235;
constexpr unsigned kCloseButton = 236;
constexpr unsigned kFileGroup = 237;
constexpr unsigned kIoGroup = 238;
constexpr unsigned kProgressLabel = 239;
constexpr unsigned kRestartQuestion = 240;
constexpr unsigned kRestartCaption = 241;
constexpr unsigned kRestarting = 242;

// The firmware dialog.
constexpr unsigned kVersionOffline = 243;
constexpr unsigned kVersionChoose = 244;
constexpr unsigned kVersionOk = 245;

// Our own texts.
constexpr unsigned kNotANumber = string_table::kParamsFirst + 1;      // "%1" is not a number
constexpr unsigned kOutOfRangeMark = string_table::kParamsFirst + 2;  // marker in the grid
constexpr unsigned kOutOfRangeWrite = string_table::kParamsFirst + 3; // write refused, list follows
constexpr unsigned kOutOfRangeLine = string_table::kParamsFirst + 4;  // one line of that list
constexpr unsigned kRestartFailed = string_table::kParamsFirst + 5;
constexpr unsigned kCompareButton = string_table::kParamsFirst + 6;
constexpr unsigned kCompareSame = string_table::kParamsFirst + 7;
constexpr unsigned kCompareCaption = string_table::kParamsFirst + 8;
constexpr unsigned kCompareHint = string_table::kParamsFirst + 9;
constexpr unsigned kCompareParameter = string_table::kParamsFirst + 10;
constexpr unsigned kCompareEditor = string_table::kParamsFirst + 11;
constexpr unsigned kCompareDevice = string_table::kParamsFirst + 12;
constexpr unsigned kCompareKeepDevice = string_table::kParamsFirst + 13;
constexpr unsigned kPrintButton = string_table::kParamsFirst + 14;
constexpr unsigned kPrintTitle = string_table::kParamsFirst + 15;
constexpr unsigned kPrintStation = string_table::kParamsFirst + 16;
constexpr unsigned kPrintOffline = string_table::kParamsFirst + 17;
constexpr unsigned kPrintDate = string_table::kParamsFirst + 18;
constexpr unsigned kPrintValue = string_table::kParamsFirst + 19;
constexpr unsigned kPrintFilter = string_table::kParamsFirst + 20;
constexpr unsigned kPrintSaved = string_table::kParamsFirst + 21;
constexpr unsigned kPrintFailed = string_table::kParamsFirst + 22;
constexpr unsigned kPrintFirmware = string_table::kParamsFirst + 23;
constexpr unsigned kFileLoadedOutOfRange = string_table::kParamsFirst + 24;
constexpr unsigned kCompareCancel = string_table::kParamsFirst + 25;
constexpr unsigned kCompareApply = string_table::kParamsFirst + 26;
constexpr unsigned kPrintChanged = string_table::kParamsFirst + 27;
// A failed request's message (%1) followed by the link's result text (%2).
constexpr unsigned kWithLinkResult = string_table::kParamsFirst + 28;
// A write or read the operator cancelled half-way: instead of "completed".
constexpr unsigned kWriteCancelled = string_table::kParamsFirst + 29;
constexpr unsigned kReadCancelled = string_table::kParamsFirst + 30;
// The buttons of the question after a failed read or write (Cancel is the
// toolkit's).
constexpr unsigned kTryAgainButton = string_table::kParamsFirst + 31;
constexpr unsigned kContinueButton = string_table::kParamsFirst + 32;

// The texts of Cancel / Try Again / Continue in the order shown.
inline QStringList tryAgainButtonTexts(const CLanguage& language)
{
    return {QString(), language.text(kTryAgainButton), language.text(kContinueButton)};
}

} // namespace param_text
