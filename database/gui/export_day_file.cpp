/*
 * Runs one interactive day export: asks the FileChooser for a target, picks the workbook format,
 * and hands day_export::run to runBehindWaitBox, which runs the work lambda on a worker behind an
 * ExportProgressDialog and calls the done lambda afterwards. The two lambdas share the Result
 * through a shared_ptr, because the work writes it on the worker and done reads it later. Progress
 * reaches the dialog through queued calls guarded by a QPointer.
 */
#include "database/gui/export_day_file.h"

#include "database/export_text.h"
#include "database/gui/export_progress_dialog.h"
#include "foundation/file_chooser.h"
#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "foundation/prompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <memory>

namespace {

// Progress reaches the dialog at most this often.
constexpr uint64_t kProgressStep = 2048;

} // namespace

bool exportDayFileInteractive(QWidget* parent, const QString& dayFile, Prompter& prompter,
                              FileChooser& chooser, FileOpener& opener, const CLanguage& language,
                              const ExportInteractiveOptions& options,
                              std::function<void(const day_export::Result&)> finished)
{
    const QString dayName = QFileInfo(dayFile).fileName();
    const QStringList filters{language.text(export_text::kFilterXls),
                              language.text(export_text::kFilterXlsx)};
    FileRequest request;
    request.defaultName = day_export::defaultTargetName(dayName, options.span);
    // The first filter, the xls one, gives the default suffix.
    request.defaultSuffix = file_filter::parse(filters).constFirst().suffix;
    request.filters = filters;
    const std::optional<FileChoice> choice = chooser.chooseSave(request);
    // The type follows the name's extension; a name without one gets the
    // chosen filter's.
    const QString target = file_filter::chosenPath(request, choice);
    // Empty when the save dialog was cancelled; nothing has been started yet.
    if (target.isEmpty())
        return false;
    const int filter = std::clamp(choice->filterIndex, 0, int(filters.size()) - 1);
    WorkbookFormat format = WorkbookFormat::Xls;
    // The name's extension decides; an unknown one or csv falls back to the chosen filter, so
    // "day.csv" with the second filter is written as xlsx, while "day.xlsx" with the first one
    // stays xlsx.
    if (!workbook::formatFromName(QFileInfo(target).suffix().toStdString(), &format) ||
        format == WorkbookFormat::Csv)
        format = filter == 1 ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;

    const day_export::Job job{dayFile, target, format, day_export::headerTexts(language),
                              options.span};

    auto* dialog = new ExportProgressDialog(language, parent);
    QPointer<ExportProgressDialog> guard(dialog);
    auto result = std::make_shared<day_export::Result>();
    const day_export::WriterFactory factory = options.writerFactory;
    // Captures by value: the work runs on the worker after this function has returned.
    const auto work = [job, factory, guard, result](const std::atomic<bool>& stop) {
        uint64_t lastShown = 0;
        *result = day_export::run(
            job,
            [&](uint64_t done, uint64_t total) {
                // Progress is posted at the first and last record and after every 2048 more: for
                // 5000 records that is 0, 2048, 4096 and 5000.
                if (done == 0 || done == total || done - lastShown >= kProgressStep) {
                    lastShown = done;
                    // Through the application, which outlives the box: the
                    // box may be going while the last records are written.
                    QMetaObject::invokeMethod(
                        qApp,
                        [guard, done, total] {
                            if (guard)
                                guard->setProgress(done, total);
                        },
                        Qt::QueuedConnection);
                }
                // False asks run to stop once stop has been set.
                return !stop.load();
            },
            factory);
    };
    // The prompter and the opener are the application's and outlive any
    // window; the language too.
    const auto done = [&prompter, &opener, &language, dayName, target, result, finished](bool) {
        // A failure is reported alone; the ignored-records notice and the offer to open come only
        // for a written workbook, and finished hears every outcome.
        if (const auto failure = day_export::failureRequest(*result, dayName, target, language)) {
            prompter.ask(*failure);
        } else if (result->status == day_export::Status::Written) {
            if (const auto ignored = day_export::ignoredRequest(*result, dayName, language))
                prompter.ask(*ignored);
            if (prompter.ask(day_export::successRequest(language)) == PromptAnswer::Yes)
                opener.open(target);
        }
        if (finished)
            finished(*result);
    };
    // When the worker cannot start, the operator is told and no export is under way.
    if (!runBehindWaitBox(dialog, work, done, options.worker)) {
        PromptRequest failed;
        failed.caption = language.text(export_text::kCaptionError);
        failed.text = language.text(export_text::kThreadFailed);
        failed.icon = PromptIcon::Error;
        prompter.ask(failed);
        return false;
    }
    if (options.onProgressShown)
        options.onProgressShown(dialog);
    return true;
}
