#pragma once
// Texts of the database window and the plot: the string ids the code uses
// and the filling of "%s" places in texts of the string table.

#include "foundation/language.h"

#include <QString>
#include <QStringList>

namespace database_text {
// Texts of the device maker's table.
constexpr unsigned kCaptionWarning = 1;
constexpr unsigned kCaptionError = 2;
constexpr unsigned kCaptionRemove = 3;
constexpr unsigned kWindowTitle = 12;
constexpr unsigned kFileListGroup = 172;
constexpr unsigned kSelectionData = 173;
constexpr unsigned kMax = 174;
constexpr unsigned kColor = 175;
constexpr unsigned kTextLineWidth = 176;
constexpr unsigned kTextInterval = 177;
constexpr unsigned kEventHistory = 178;
constexpr unsigned kTextExport = 179;
constexpr unsigned kTextRefresh = 180;
constexpr unsigned kTextDelete = 181;
constexpr unsigned kTextDeleteAll = 182;
constexpr unsigned kTextAutoRecord = 183;
constexpr unsigned kTextSave = 184;
constexpr unsigned kTextClose = 185;
constexpr unsigned kColumnFileName = 186;
constexpr unsigned kColumnDate = 187;
constexpr unsigned kColumnTime = 188;
constexpr unsigned kColumnEventName = 189;
constexpr unsigned kColumnEventTime = 190;
constexpr unsigned kSaveFailed = 191;
constexpr unsigned kNoSeries = 192;
constexpr unsigned kCorrupt = 204; // "File \"%s\" is corrupt."
constexpr unsigned kNotEnoughMemory = 205;
constexpr unsigned kPlotCaption = 198;
constexpr unsigned kMenuRefresh = 199;
constexpr unsigned kMenuDelete = 200;
constexpr unsigned kMenuExport = 201;

// Our own texts (foundation/own_strings_database.cpp).
constexpr unsigned kNotUnsigned = string_table::kDatabaseFirst + 0;
constexpr unsigned kNotNumber = string_table::kDatabaseFirst + 1;
constexpr unsigned kTextCalendar = string_table::kDatabaseFirst + 2;
constexpr unsigned kLoading = string_table::kDatabaseFirst + 3;
constexpr unsigned kNoFileThatDay = string_table::kDatabaseFirst + 4;
constexpr unsigned kButtonRecord = string_table::kDatabaseFirst + 5;
constexpr unsigned kButtonPause = string_table::kDatabaseFirst + 6;
constexpr unsigned kButtonStop = string_table::kDatabaseFirst + 7;
constexpr unsigned kButtonCursor = string_table::kDatabaseFirst + 8;
constexpr unsigned kButtonZoom = string_table::kDatabaseFirst + 9;
constexpr unsigned kButtonBoxZoom = string_table::kDatabaseFirst + 10;
constexpr unsigned kButtonWholeDay = string_table::kDatabaseFirst + 11;
constexpr unsigned kButtonBack = string_table::kDatabaseFirst + 12;
constexpr unsigned kButtonForward = string_table::kDatabaseFirst + 13;
constexpr unsigned kPlotName = string_table::kDatabaseFirst + 14;
constexpr unsigned kSeriesVisible = string_table::kDatabaseFirst + 15;
constexpr unsigned kSeriesChoice = string_table::kDatabaseFirst + 16;
constexpr unsigned kSeriesMax = string_table::kDatabaseFirst + 17;
constexpr unsigned kSeriesColor = string_table::kDatabaseFirst + 18;
constexpr unsigned kNoLink = string_table::kDatabaseFirst + 19;
constexpr unsigned kNoRecord = string_table::kDatabaseFirst + 20;
constexpr unsigned kMenuExportView = string_table::kDatabaseFirst + 21; // %s from, %s to
constexpr unsigned kLoadFailed = string_table::kDatabaseFirst + 22;     // %s file, %s reason
constexpr unsigned kRecordsIgnored =
    string_table::kDatabaseFirst + 23; // %s file, %s read, %s ignored
} // namespace database_text

// `format` with each "%s" replaced by the next of `args`, in order.
inline QString fillIn(const QString& format, const QStringList& args)
{
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's') {
            out += next < args.size() ? args[next] : QString();
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
