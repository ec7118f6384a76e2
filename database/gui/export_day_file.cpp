#include "database/gui/export_day_file.h"

#include "database/export_text.h"
#include "database/gui/export_progress_dialog.h"
#include "database/save_file_chooser.h"
#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/worker_thread.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace {

// Progress reaches the dialog at most this often.
constexpr uint64_t kProgressStep = 2048;

} // namespace

day_export::Result exportDayFileInteractive(QWidget* parent, const QString& dayFile,
                                            Prompter& prompter, SaveFileChooser& chooser,
                                            FileOpener& opener, const CLanguage& language,
                                            const ExportInteractiveOptions& options)
{
    day_export::Result cancelled;
    cancelled.status = day_export::Status::Cancelled;

    const QString dayName = QFileInfo(dayFile).fileName();
    const QStringList filters{language.text(export_text::kFilterXls),
                              language.text(export_text::kFilterXlsx)};
    SaveFileRequest request;
    request.defaultName = day_export::defaultTargetName(dayName);
    request.defaultSuffix = save_file::filterSuffix(filters[0]);
    request.filters = filters;
    const std::optional<SaveFileChoice> choice = chooser.chooseSave(request);
    if (!choice || choice->path.isEmpty())
        return cancelled;

    // The type follows the name's extension; a name without one gets the
    // chosen filter's.
    const int filter = std::clamp(choice->filterIndex, 0, int(filters.size()) - 1);
    const QString target =
        save_file::withSuffix(choice->path, save_file::filterSuffix(filters[filter]));
    WorkbookFormat format = WorkbookFormat::Xls;
    if (!workbook::formatFromName(QFileInfo(target).suffix().toStdString(), &format) ||
        format == WorkbookFormat::Csv)
        format = filter == 1 ? WorkbookFormat::Xlsx : WorkbookFormat::Xls;

    const day_export::Job job{dayFile, target, format, day_export::headerTexts(language)};

    ExportProgressDialog dialog(language, parent);
    std::atomic<bool> cancel{false};
    QObject::connect(&dialog, &ExportProgressDialog::cancelClicked, &dialog,
                     [&cancel] { cancel.store(true); });
    QPointer<ExportProgressDialog> guard(&dialog);

    day_export::Result result;
    WorkerThread worker;
    const day_export::WriterFactory factory = options.writerFactory;
    const auto body = [&] {
        uint64_t lastShown = 0;
        result = day_export::run(
            job,
            [&](uint64_t done, uint64_t total) {
                if (done == 0 || done == total || done - lastShown >= kProgressStep) {
                    lastShown = done;
                    QMetaObject::invokeMethod(
                        &dialog,
                        [guard, done, total] {
                            if (guard)
                                guard->setProgress(done, total);
                        },
                        Qt::QueuedConnection);
                }
                return !cancel.load() && !worker.stopRequested();
            },
            factory);
        QMetaObject::invokeMethod(
            &dialog,
            [guard] {
                if (guard)
                    guard->finish();
            },
            Qt::QueuedConnection);
    };
    if (!worker.start(body)) {
        // No thread: export on this one, without a progress dialog.
        result = day_export::run(job, {}, factory);
    } else {
        if (options.onProgressShown)
            QTimer::singleShot(0, &dialog, [&] { options.onProgressShown(&dialog); });
        dialog.exec();
        worker.join();
    }

    if (const auto failure = day_export::failureRequest(result, dayName, target, language)) {
        prompter.ask(*failure);
        return result;
    }
    if (result.status == day_export::Status::Written &&
        prompter.ask(day_export::successRequest(language)) == PromptAnswer::Yes)
        opener.open(target);
    return result;
}
