#pragma once
// String ids of the workbook export (the device maker's table and our own
// block from string_table::kExportFirst).

#include "foundation/language.h"

namespace export_text {
// Captions.
constexpr unsigned kCaptionError = 2;
constexpr unsigned kCaptionDatabase = 12;
// The save dialog's .xls filter, "name (*.xls)|*.xls||".
constexpr unsigned kFilterXls = 202;
constexpr unsigned kCantOpenDayFile = 203;
constexpr unsigned kDayFileCorrupt = 204; // %s: the day-file name
constexpr unsigned kColumnDate = 206;
constexpr unsigned kColumnTime = 207;
constexpr unsigned kSavedOpenIt = 208;
constexpr unsigned kCantCreateFile = 209; // %s path, %s source, %s description
constexpr unsigned kCantAddData = 210;    // %s source, %s description
constexpr unsigned kCancel = 147;

// Our own texts.
constexpr unsigned kFilterXlsx = string_table::kExportFirst + 0;
constexpr unsigned kProgressTitle = string_table::kExportFirst + 1;
constexpr unsigned kProgressRecords = string_table::kExportFirst + 2; // %1 of %2
constexpr unsigned kWriterSource = string_table::kExportFirst + 3;
constexpr unsigned kReadFailed = string_table::kExportFirst + 4;
constexpr unsigned kCliUsage = string_table::kExportFirst + 5;
constexpr unsigned kCliWritten =
    string_table::kExportFirst + 6; // %1 day file, %2 workbook, %3 rows
constexpr unsigned kCliUnknownOption = string_table::kExportFirst + 7; // %1 option
constexpr unsigned kCliFolderMissing = string_table::kExportFirst + 8; // %1 folder
constexpr unsigned kProgressAccessible = string_table::kExportFirst + 9;
constexpr unsigned kFilterCsv = string_table::kExportFirst + 10;
constexpr unsigned kThreadFailed = string_table::kExportFirst + 11;
constexpr unsigned kColumnLink = string_table::kExportFirst + 13;
constexpr unsigned kRecordsIgnored = string_table::kExportFirst + 14; // %1 day file, %2 records
constexpr unsigned kCliSameTarget = string_table::kExportFirst + 15;  // %1 day file, %2 workbook
} // namespace export_text
