#pragma once
// The database window's "Export data to Excel": asks for the workbook's
// name (.xls by default, .xlsx as the second type), writes the day on a
// worker while a progress box (modal to the window that asked) shows the
// records written and offers Cancel, tells the operator what failed, and
// offers to open the finished workbook with the desktop's program for it.
// When the worker cannot be started the operator is told so and nothing is
// written.

#include "database/day_export.h"
#include "foundation/worker_thread.h"

#include <QString>
#include <functional>

class CLanguage;
class FileOpener;
class Prompter;
class QWidget;
class FileChooser;

struct ExportInteractiveOptions
{
    // Called on the GUI thread with the progress dialog once it is shown
    // (tests press its buttons or take its picture).
    std::function<void(QWidget* progressDialog)> onProgressShown;
    // Creates the writer; tests slow it down or make it fail.
    day_export::WriterFactory writerFactory = makeWorkbookWriter;
    // How the export's worker starts (tests make it fail).
    WorkerThread::Options worker = {};
    // Only this part of the day (the plot's visible span); none: all of it.
    std::optional<day_export::Span> span;
};

// `dayFile` is the day file's full path. Returns once the workbook is being
// written: true then, and `finished` hears on the GUI thread how the export
// ended, after its messages (unless `parent` went meanwhile). False when no
// export got under way: the save dialog was cancelled, or the worker could
// not start (the operator was told).
bool exportDayFileInteractive(QWidget* parent, const QString& dayFile, Prompter& prompter,
                              FileChooser& chooser, FileOpener& opener, const CLanguage& language,
                              const ExportInteractiveOptions& options = {},
                              std::function<void(const day_export::Result&)> finished = {});
