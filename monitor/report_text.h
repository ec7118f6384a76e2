#pragma once
// String ids of the alarm-log report.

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
} // namespace report_text
