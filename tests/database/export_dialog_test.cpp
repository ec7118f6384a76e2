// The export as the database window starts it: the save dialog's proposal,
// the type chosen there, the progress dialog's Cancel, the question after a
// finished export and the desktop's program opening the workbook.

#include "database/export_text.h"
#include "database/gui/export_day_file.h"
#include "export_fixture.h"
#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

using namespace export_fixture;

namespace {

// Records the paths it is asked to open instead of starting a program, and always reports success.
class RecordingOpener final : public FileOpener
{
public:
    QStringList opened;
    bool open(const QString& path) override
    {
        opened << path;
        return true;
    }
};

// Holds the writer at its 10th row until the test lets it go.
class GatedWriter final : public WorkbookWriter
{
public:
    // Wraps the real writer and passes every call on unchanged, except that addRow waits at one
    // point.
    GatedWriter(std::unique_ptr<WorkbookWriter> inner, std::atomic<bool>& gate)
        : m_inner(std::move(inner)), m_gate(gate)
    {
    }
    bool addSheet(std::string_view name) override { return m_inner->addSheet(name); }
    bool addRow(std::span<const WorkbookCell> cells) override
    {
        // The count covers every addRow call, and the wait happens only on the tenth; later rows
        // go straight through. The loop spins on the writing thread, not the GUI thread, so the
        // test's Cancel can be pressed meanwhile.
        if (++m_rows == 10)
            while (!m_gate.load())
                std::this_thread::yield();
        return m_inner->addRow(cells);
    }
    bool close() override { return m_inner->close(); }
    uint64_t maxRowsPerSheet() const override { return m_inner->maxRowsPerSheet(); }

private:
    std::unique_ptr<WorkbookWriter> m_inner;
    // The gate is a reference, so the atomic must outlive the writer; it is atomic because one
    // thread sets it and another reads it.
    std::atomic<bool>& m_gate;
    int m_rows = 0;
};

// Returns the file's first n bytes, or an empty array when the file cannot be opened, so a missing
// file also fails the comparison.
QByteArray head(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

class ExportDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test slot: a fresh folder, a 3000-record day file, and language 1, whose
    // texts the literal comparisons expect.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        m_day = m_dir->filePath(QStringLiteral("07032024.db"));
        QVERIFY(writeDayFile(m_day, 3000));
        m_language.setLanguage(1);
    }

    // Each row gives the name typed in the save dialog, the filter index chosen, the file expected
    // on disk and its leading bytes.
    void writesTheChosenType_data()
    {
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QByteArray>("magic");
        // D0 CF 11 E0 starts the compound-file signature of .xls; .xlsx files are ZIP archives and
        // start with "PK".
        const QByteArray cfb("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("xls default") << "Table_07032024.xls" << 0 << "Table_07032024.xls" << cfb;
        // With no suffix typed, the filter decides it: filter 1 gives .xlsx. In the next row a
        // typed .xlsx wins over the .xls filter.
        QTest::newRow("xlsx filter, no suffix")
            << "Table_07032024" << 1 << "Table_07032024.xlsx" << QByteArray("PK");
        QTest::newRow("xlsx typed under xls filter")
            << "day.xlsx" << 0 << "day.xlsx" << QByteArray("PK");
    }

    void writesTheChosenType()
    {
        QFETCH(QString, chosenName);
        QFETCH(int, filter);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, magic);
        ScriptedFileChooser chooser;
        chooser.answer = FileChoice{m_dir->filePath(chosenName), filter};
        ScriptedPrompter prompter;
        prompter.queue(PromptAnswer::Yes);
        RecordingOpener opener;

        const auto ended = run(chooser, prompter, opener);
        QVERIFY(ended);
        const day_export::Result r = *ended;
        QCOMPARE(r.status, day_export::Status::Written);
        QCOMPARE(r.records, quint64(3000));

        QCOMPARE(chooser.asked.size(), size_t(1));
        // The proposal is the name without a suffix; the suffix and the two filters are given
        // apart, .xls first.
        QCOMPARE(chooser.asked[0].defaultName, QStringLiteral("Table_07032024"));
        QCOMPARE(chooser.asked[0].defaultSuffix, QStringLiteral("xls"));
        QCOMPARE(chooser.asked[0].filters,
                 (QStringList{m_language.text(export_text::kFilterXls),
                              m_language.text(export_text::kFilterXlsx)}));

        const QString saved = m_dir->filePath(savedName);
        QCOMPARE(head(saved, magic.size()), magic);
        // One question after the workbook is written; the queued Yes sends the saved path to the
        // opener.
        QCOMPARE(prompter.count(), size_t(1));
        QCOMPARE(prompter.asked()[0].text, m_language.text(export_text::kSavedOpenIt));
        QCOMPARE(opener.opened, QStringList{saved});
    }

    void savedButNotOpenedOnNo()
    {
        ScriptedFileChooser chooser;
        chooser.answer = FileChoice{m_dir->filePath(QStringLiteral("t.xls")), 0};
        ScriptedPrompter prompter;
        prompter.queue(PromptAnswer::No);
        RecordingOpener opener;
        QVERIFY(run(chooser, prompter, opener));
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("t.xls"))));
        QVERIFY(opener.opened.isEmpty());
    }

    // The chooser has no answer, like a cancelled save dialog: nothing starts, nothing is asked,
    // and only the day file remains.
    void saveDialogCancelledDoesNothing()
    {
        ScriptedFileChooser chooser;
        ScriptedPrompter prompter;
        RecordingOpener opener;
        QVERIFY(!exportDayFileInteractive(nullptr, m_day, prompter, chooser, opener, m_language));
        QCOMPARE(prompter.count(), size_t(0));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
    }

    void corruptDayFileIsReported()
    {
        QFile f(m_day);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The day file is overwritten with text, so the export ends with a warning prompt and
        // writes no workbook.
        f.write("not a day file at all, not a day file at all, not a day file");
        f.close();
        ScriptedFileChooser chooser;
        chooser.answer = FileChoice{m_dir->filePath(QStringLiteral("t.xls")), 0};
        ScriptedPrompter prompter;
        RecordingOpener opener;
        QVERIFY(run(chooser, prompter, opener));
        QCOMPARE(prompter.count(), size_t(1));
        QCOMPARE(prompter.asked()[0].text, QStringLiteral("File \"07032024.db\" is corrupt."));
        QCOMPARE(prompter.asked()[0].icon, PromptIcon::Warning);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("t.xls"))));
    }

    // Cancel pressed while rows are written: the dialog shows the count,
    // the export stops, nothing is left in the folder and nothing is asked.
    void cancelInTheProgressDialog()
    {
        ScriptedFileChooser chooser;
        chooser.answer = FileChoice{m_dir->filePath(QStringLiteral("t.xls")), 0};
        ScriptedPrompter prompter;
        RecordingOpener opener;
        std::atomic<bool> gate{false};
        ExportInteractiveOptions options;
        // Every writer the export creates is wrapped, so the worker stops at its tenth row.
        options.writerFactory = [&](WorkbookFormat f, const std::string& path) {
            return std::make_unique<GatedWriter>(makeWorkbookWriter(f, path), gate);
        };
        QString shownText;
        QString title;
        // Called with the progress dialog once it is shown. Cancel is clicked while the worker is
        // held, the button must be disabled by the click, and only then is the worker released.
        options.onProgressShown = [&](QWidget* dialog) {
            title = dialog->windowTitle();
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            QVERIFY(!cancel->isEnabled());
            gate.store(true);
        };
        const auto ended = run(chooser, prompter, opener, options);
        QVERIFY(ended);
        const day_export::Result r = *ended;
        QCOMPARE(title, QStringLiteral("Export to Excel"));
        QCOMPARE(r.status, day_export::Status::Cancelled);
        // Fewer than 3000 records shows the export stopped early instead of finishing.
        QVERIFY(r.records < 3000);
        QCOMPARE(prompter.count(), size_t(0));
        // Hidden is included so that a leftover temporary file is also caught.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("07032024.db")});
    }

    // No thread for the export: the operator is told and nothing is
    // written.
    void aWorkerThatCannotStartIsReported()
    {
        ScriptedFileChooser chooser;
        chooser.answer = FileChoice{m_dir->filePath(QStringLiteral("t.xls")), 0};
        ScriptedPrompter prompter;
        RecordingOpener opener;
        ExportInteractiveOptions options;
        // std::thread's constructor throws this same system_error when no thread can be created;
        // the launcher simulates that failure.
        options.worker.launcher = [](std::function<void()>) -> std::thread {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        };
        // The call returns false, and the failure shows as one error prompt instead of a finished
        // callback.
        QVERIFY(!exportDayFileInteractive(nullptr, m_day, prompter, chooser, opener, m_language,
                                          options));
        QCOMPARE(prompter.count(), size_t(1));
        QCOMPARE(prompter.asked()[0].text, m_language.text(export_text::kThreadFailed));
        QCOMPARE(prompter.asked()[0].caption, m_language.text(export_text::kCaptionError));
        QCOMPARE(prompter.asked()[0].icon, PromptIcon::Error);
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("t.xls"))));
    }

private:
    // Starts the export of m_day and waits for its end (the rows are
    // written on a worker); nothing when it did not end.
    std::optional<day_export::Result> run(ScriptedFileChooser& chooser, ScriptedPrompter& prompter,
                                          RecordingOpener& opener,
                                          const ExportInteractiveOptions& options = {})
    {
        // The callback stores the result. qWaitFor keeps the event loop running for up to 20 s; if
        // no result arrives in that time, ended stays empty and the caller's QVERIFY fails.
        std::optional<day_export::Result> ended;
        if (!exportDayFileInteractive(nullptr, m_day, prompter, chooser, opener, m_language,
                                      options, [&](const day_export::Result& r) { ended = r; }))
            return std::nullopt;
        QTest::qWaitFor([&] { return ended.has_value(); }, 20000);
        return ended;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_day;
    CLanguage m_language;
};

// Creates the application and runs every private slot, calling init before each one.
QTEST_MAIN(ExportDialogTest)
#include "export_dialog_test.moc"
