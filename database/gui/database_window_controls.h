#pragma once
// Control ids of the database window (its dialog template). A control's
// object name is "ctl<id>" (controlName), so tests and the window itself
// find it by the id.

namespace database_window {

enum Control : int {
    kPlot = 1042,
    kEventList = 1043,
    kFileList = 1044,
    kSeriesList1 = 1045, // .. 1049
    kSwatch1 = 1050,     // .. 1054
    kSelectionLabel = 1055,
    kColorLabel = 1056,
    kEventGroup = 1057,
    kDelete = 1059,
    kDeleteAll = 1060,
    kRecord = 1061,
    kPause = 1062,
    kStop = 1063,
    kZoom = 1064,
    kBoxZoom = 1065,
    kWholeDay = 1066,
    kBack = 1067,
    kForward = 1068,
    kCursor = 1069,
    kFileGroup = 1070,
    kIntervalLabel = 1071,
    kInterval = 1072,
    kSave = 1073,
    kAutoRecord = 1074,
    kRefresh = 1075,
    kMaxEdit1 = 1076, // .. 1080
    kMaxLabel = 1081,
    kVisible1 = 1082, // .. 1086
    kExport = 1087,
    kLineWidthLabel = 1088,
    kLineWidth = 1089,
    kClose = 1122,
    // Our own.
    kCalendar = 1300, // the calendar of days with files
};

} // namespace database_window
