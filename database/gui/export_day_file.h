#pragma once
// The database window's "Export data to Excel": asks for the workbook's
// name (.xls by default, .xlsx as the second type), writes the day on a
// worker while a progress dialog shows the records written and offers
// Cancel, tells the operator what failed, and offers to open the finished
// workbook with the desktop's program for it.

#include "database/day_export.h"

#include <QString>
#include <functional>

class CLanguage;
class FileOpener;
class Prompter;
class QWidget;
class SaveFileChooser;

struct ExportInteractiveOptions
{
    // Called on the GUI thread with the progress dialog once it is shown
    // (tests press its buttons or take its picture).
    std::function<void(QWidget* progressDialog)> onProgressShown;
    // Creates the writer; tests slow it down or make it fail.
    day_export::WriterFactory writerFactory = makeWorkbookWriter;
};

// `dayFile` is the day file's full path. Returns how the export ended
// (Cancelled also when the operator cancelled the save dialog).
day_export::Result exportDayFileInteractive(QWidget* parent, const QString& dayFile,
                                            Prompter& prompter, SaveFileChooser& chooser,
                                            FileOpener& opener, const CLanguage& language,
                                            const ExportInteractiveOptions& options = {});
