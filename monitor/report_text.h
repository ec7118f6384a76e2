#pragma once
// String ids of the alarm-log report.

#include "foundation/language.h"

namespace report_text {
constexpr unsigned kCaptionError = 2;
constexpr unsigned kCaptionQuestion = 4;
constexpr unsigned kViewerTitle = 14; // %s: the report's path
constexpr unsigned kButtonAlarmLog = 56;
constexpr unsigned kFilterHtml = 82;
constexpr unsigned kPleaseWait = 83;
constexpr unsigned kTemplateMissing = 84;
constexpr unsigned kCantCreateReport = 85;
constexpr unsigned kDeviceName = 86;
constexpr unsigned kReportSaved = 88; // %s: the report's path
constexpr unsigned kCancel = 147;
// Our own: the worker that reads the event log could not be started.
constexpr unsigned kThreadFailed = string_table::kExportFirst + 12;
} // namespace report_text
