#pragma once
// The parameter set as a commissioning record: station, date, firmware
// version and every parameter with its value, as HTML or as plain text.

#include "params/param_editor_model.h"

#include <QDateTime>
#include <QString>

struct PrintoutStation
{
    bool online = false;
    QString link; // port name or "address:port"
    int deviceAddress = 1;
};

namespace param_printout {

QString html(const ParameterEditorModel& model, const PrintoutStation& station,
             const QDateTime& when);
QString text(const ParameterEditorModel& model, const PrintoutStation& station,
             const QDateTime& when);

} // namespace param_printout
