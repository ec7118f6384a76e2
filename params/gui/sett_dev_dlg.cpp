/*
 * Builds the parameter editor window: a fixed-size dialog laid out in dialog units, with a tree
 * grid over ParameterEditorModel, a description pane and buttons for reading, writing, comparing,
 * restarting, resetting, saving, loading and printing. Device work runs on a ParamWorker:
 * runOnWorker marks the window busy, runs the job on the worker with a sink that queues reports
 * back to this thread, then runs the job's completion here. m_busy turns away most handlers and a
 * close, m_closing silences completions once destruction starts, and m_bOnline keeps the device
 * buttons off in an offline session.
 */
#include "params/gui/sett_dev_dlg.h"

#include "foundation/clock.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "params/gui/compare_dialog.h"
#include "params/gui/param_grid_model.h"
#include "params/param_file.h"
#include "params/param_file_dialogs.h"
#include "params/param_printout.h"
#include "params/param_texts.h"
#include "widgets/dialog_units.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <thread>

namespace {

// Red sits in the low byte, green in the next and blue in the third; the top byte is ignored. For
// example 0x00FF8000 gives red 0, green 128, blue 255.
QColor fromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Window size in dialog units, turned into pixels for the current font in createControls.
constexpr int kWidthDu = 398;
constexpr int kHeightDu = 425;

} // namespace

// Carries the worker's reports to the window's thread. Queued calls to a
// window that has gone are dropped by Qt, and the window stops the worker
// before it goes, so nothing reaches a dead model.
class CSettDevDlg::QueuedSink final : public IoSink
{
public:
    // Keeps a plain pointer; each report is posted with the window as context object, so its
    // lambda runs on the window's thread.
    explicit QueuedSink(CSettDevDlg* dlg) : m_dlg(dlg) {}
    void progress(int position) override
    {
        QMetaObject::invokeMethod(
            m_dlg, [d = m_dlg, position] { d->m_progress->setValue(position); },
            Qt::QueuedConnection);
    }
    void readValue(int index, int32_t value) override
    {
        // Read values reach the model and the grid only on the window's thread, never on the
        // worker.
        QMetaObject::invokeMethod(
            m_dlg,
            [d = m_dlg, index, value] {
                d->m_model.applyRead(index, value);
                d->m_gridModel->refreshItem(index);
            },
            Qt::QueuedConnection);
    }
    void written(int index) override
    {
        QMetaObject::invokeMethod(
            m_dlg,
            [d = m_dlg, index] {
                d->m_model.applyWritten(index);
                d->m_gridModel->refreshItem(index);
            },
            Qt::QueuedConnection);
    }

private:
    CSettDevDlg* m_dlg;
};

namespace {

// A comparison only collects what the device holds; the grid stays as it is.
class CollectSink final : public IoSink
{
public:
    // One slot per model item, all empty at first; a slot stays empty when the device never
    // reports that item, and finishCompare passes such gaps on to differences.
    CollectSink(IoSink& progressTo, int items) : m_progressTo(progressTo), values(size_t(items)) {}
    void progress(int position) override { m_progressTo.progress(position); }
    // The index is used directly as a slot, so it must be below the item count given at
    // construction.
    void readValue(int index, int32_t value) override { values[size_t(index)] = value; }
    void written(int) override {}

private:
    IoSink& m_progressTo;

public:
    std::vector<std::optional<int32_t>> values;
};

} // namespace

// m_io gets only the services it uses; the worker is created here but not started, which is left
// to startWorker.
CSettDevDlg::CSettDevDlg(const ParameterEditorServices& services, int firmwareVersion, bool online,
                         ParameterEditorOptions options, QWidget* parent)
    : QDialog(parent), m_s(services), m_options(std::move(options)),
      m_nFirmwareVersion(firmwareVersion), m_bOnline(online),
      m_model(firmwareVersion, services.language),
      m_io(
          {services.settings, services.language, services.link, services.prompter, services.clock}),
      m_worker(std::make_unique<ParamWorker>(m_options.worker))
{
    setObjectName(QStringLiteral("CSettDevDlg"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    setWindowTitle(m_s.language.text(param_text::kEditorCaption));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The window's own background and text colours come from the settings, not from the grid's
    // constants.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, fromColorRef(m_s.settings.crBackground));
    pal.setColor(QPalette::WindowText, fromColorRef(m_s.settings.crText));
    setPalette(pal);
    setAutoFillBackground(true);
    createControls();
}

CSettDevDlg::~CSettDevDlg()
{
    // Set before stopping so that completions already queued by runOnWorker return without
    // touching the window.
    m_closing = true;
    m_worker->requestStop();
    // A job may be waiting for the operator's answer, which is asked on this
    // thread: keep the events flowing until the job has ended, then join.
    while (m_worker->busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Only once no job is running is the worker stopped for good.
    m_worker->stop();
}

bool CSettDevDlg::startWorker()
{
    return m_worker->start();
}

void CSettDevDlg::createControls()
{
    // Every geometry below is in dialog units, so the layout scales with the dialog font.
    const DialogUnits du = DialogUnits::forFont(font());
    setFixedSize(du.x(kWidthDu), du.y(kHeightDu));
    const CLanguage& l = m_s.language;
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        // An id of zero leaves the widget unnamed; named controls are found again through
        // controlName when the buttons are connected.
        if (id)
            w->setObjectName(controlName(id));
        w->setGeometry(du.rect(x, y, width, height));
        return w;
    };
    auto button = [&](int id, unsigned textId, int x, int y, int width, int height) {
        auto* b = new QPushButton(l.text(textId), this);
        // Neither auto-default nor default, so Enter never clicks a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        place(b, id, x, y, width, height);
        return b;
    };

    // The grid's place (1145): the tree above, the description area of six
    // rows below it.
    auto* gridPlace = new QFrame(this);
    place(gridPlace, kGridPlace, 3, 4, 390, 304);
    auto* box = new QVBoxLayout(gridPlace);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(1);
    m_gridModel = new ParamGridModel(m_model, m_s.prompter, this);
    m_grid = new QTreeView(gridPlace);
    m_grid->setObjectName(QStringLiteral("parameterGrid"));
    m_grid->setAccessibleName(l.text(param_text::kEditorCaption));
    m_grid->setModel(m_gridModel);
    m_grid->setHeaderHidden(true);
    m_grid->setAlternatingRowColors(false);
    // Editing starts by double click, the edit key, a click on the selected row or simply by
    // typing.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setUniformRowHeights(true);
    m_grid->setStyleSheet(
        QStringLiteral("QTreeView { background: %1; color: %2; border: 1px solid %3; }")
            .arg(ParamGridModel::kBackground.name(), ParamGridModel::kText.name(),
                 ParamGridModel::kLines.name()));
    box->addWidget(m_grid, 1);
    m_description = new QLabel(gridPlace);
    // Only names the label: its zero geometry is replaced by the layout it is added to below.
    place(m_description, kDescription, 0, 0, 0, 0);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setTextFormat(Qt::RichText);
    // Six text lines plus 8 pixels for margin and border; with a 15-pixel line spacing the pane is
    // 98 pixels high.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 6 + 8);
    m_description->setMargin(3);
    m_description->setAutoFillBackground(true);
    m_description->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
            .arg(ParamGridModel::kDescriptionBackground.name(),
                 ParamGridModel::kDescriptionText.name(), ParamGridModel::kLines.name()));
    box->addWidget(m_description);

    for (int g = 0; g < m_model.groupCount(); ++g) {
        // Group rows span both columns, and each starts open or closed as the model's group says.
        m_grid->setFirstColumnSpanned(g, QModelIndex(), true);
        m_grid->setExpanded(m_gridModel->index(g, 0), m_model.group(g).expanded);
    }
    // The name column takes 80 % of the grid's width.
    m_grid->header()->setStretchLastSection(true);
    // If 390 dialog units come to 585 pixels, the name column gets 585 * 80 / 100 = 468 pixels and
    // the stretched value column the rest.
    m_grid->setColumnWidth(0, du.x(390) * 80 / 100);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showDescription(current); });
    // Any data change, such as a read result or an edit, rebuilds the current row's description so
    // its range and out-of-range mark follow the value.
    connect(m_gridModel, &QAbstractItemModel::dataChanged, this,
            [this] { showDescription(m_grid->currentIndex()); });

    // m_localButtons need only the model and are disabled while busy; m_ioButtons also need the
    // device and stay off offline.
    m_localButtons.push_back(button(kExpandButton, param_text::kExpandAll, 16, 309, 70, 14));
    m_localButtons.push_back(button(kCollapseButton, param_text::kCollapseAll, 94, 309, 75, 14));
    auto* vline = new QFrame(this);
    vline->setFrameShape(QFrame::VLine);
    vline->setFrameShadow(QFrame::Sunken);
    place(vline, 0, 184, 308, 1, 16);
    m_localButtons.push_back(button(kResetButton, param_text::kResetButton, 201, 309, 186, 14));
    auto* hline = new QFrame(this);
    hline->setFrameShape(QFrame::HLine);
    hline->setFrameShadow(QFrame::Sunken);
    place(hline, 0, 3, 327, 394, 1);

    place(new QGroupBox(l.text(param_text::kFileGroup), this), kFileGroup, 3, 334, 110, 68);
    m_localButtons.push_back(button(kSaveButton, param_text::kSaveButton, 11, 346, 90, 23));
    m_localButtons.push_back(button(kLoadButton, param_text::kLoadButton, 11, 371, 90, 23));
    place(new QGroupBox(l.text(param_text::kIoGroup), this), kIoGroup, 119, 334, 274, 68);
    // Checked at first, so a write sends only changed values unless the operator clears it.
    m_writeOnlyChanged = new QCheckBox(l.text(param_text::kWriteOnlyChanged), this);
    m_writeOnlyChanged->setChecked(true);
    place(m_writeOnlyChanged, kWriteOnlyChanged, 127, 343, 257, 14);
    m_ioButtons.push_back(button(kWriteButton, param_text::kWriteButton, 136, 358, 105, 26));
    m_ioButtons.push_back(button(kReadButton, param_text::kReadButton, 269, 358, 105, 26));
    auto* progressLabel = new QLabel(l.text(param_text::kProgressLabel), this);
    place(progressLabel, kProgressLabel, 124, 389, 86, 8);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(progressLabel->text());
    place(m_progress, kProgress, 216, 389, 168, 9);
    progressLabel->setBuddy(m_progress);
    m_ioButtons.push_back(button(kRestartButton, param_text::kRestartButton, 5, 407, 132, 16));
    m_ioButtons.push_back(button(kCompareButton, param_text::kCompareButton, 141, 407, 96, 16));
    m_localButtons.push_back(button(kPrintButton, param_text::kPrintButton, 241, 407, 90, 16));
    // The close button is in neither list and stays enabled while busy; closeEvent then refuses to
    // close.
    button(kCloseButton, param_text::kCloseButton, 335, 407, 58, 16);

    // Accessible names are taken before the next loop turns CR LF into line breaks, so each name
    // reads as one line.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAccessibleName(
            QString(b->text()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    // Two-line captions: the table's CR LF is a line break here, and a text
    // too wide for its button is broken at the blank nearest its middle, as
    // a multi-line Windows button wraps it.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        QString t = b->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // A caption wider than its button less 8 pixels breaks at the blank nearest its middle; a
        // tie keeps the earlier blank. "Restart the device" has length 18, middle 9 and blanks at
        // 7 and 11, both 2 away, so it becomes "Restart" over "the device".
        if (!t.contains(u'\n') && b->fontMetrics().horizontalAdvance(t) > b->width() - 8) {
            qsizetype best = -1;
            for (qsizetype i = t.indexOf(u' '); i >= 0; i = t.indexOf(u' ', i + 1)) {
                if (best < 0 || qAbs(i - t.size() / 2) < qAbs(best - t.size() / 2))
                    best = i;
            }
            // A blank at position 0, or none at all, leaves the caption on one line.
            if (best > 0)
                t[best] = u'\n';
        }
        b->setText(t);
    }

    // Each button is found again by the object name that place gave it from its id.
    auto on = [this](int id, void (CSettDevDlg::*handler)()) {
        connect(findChild<QPushButton*>(controlName(id)), &QPushButton::clicked, this, handler);
    };
    on(kReadButton, &CSettDevDlg::OnReadAll);
    on(kWriteButton, &CSettDevDlg::OnWriteAll);
    on(kResetButton, &CSettDevDlg::OnReset);
    on(kSaveButton, &CSettDevDlg::OnSave);
    on(kLoadButton, &CSettDevDlg::OnLoad);
    on(kRestartButton, &CSettDevDlg::OnRestart);
    on(kCompareButton, &CSettDevDlg::OnCompare);
    on(kPrintButton, &CSettDevDlg::OnPrintout);
    connect(findChild<QPushButton*>(controlName(kExpandButton)), &QPushButton::clicked, this,
            [this] { expandAll(true); });
    connect(findChild<QPushButton*>(controlName(kCollapseButton)), &QPushButton::clicked, this,
            [this] { expandAll(false); });
    // Closing goes through closeEvent, which may refuse.
    connect(findChild<QPushButton*>(controlName(kCloseButton)), &QPushButton::clicked, this,
            &QWidget::close);

    // Offline, the device buttons are off from the start; setBusy keeps them off later by testing
    // m_bOnline.
    if (!m_bOnline) {
        for (QPushButton* b : m_ioButtons)
            b->setEnabled(false);
    }
    // Selecting the first item's name cell fills the description pane at once.
    m_grid->setCurrentIndex(m_gridModel->indexOfItem(0, ParamGridModel::kNameColumn));
}

void CSettDevDlg::expandAll(bool expand)
{
    for (int g = 0; g < m_model.groupCount(); ++g)
        m_grid->setExpanded(m_gridModel->index(g, 0), expand);
}

void CSettDevDlg::showDescription(const QModelIndex& index)
{
    // A negative item index means a group row or no row at all.
    const int i = m_gridModel->itemIndex(index);
    if (i < 0) {
        // A group row shows only its caption in bold; an invalid index clears the pane.
        m_description->setText(
            index.isValid()
                ? QStringLiteral("<b>%1</b>").arg(m_model.groupCaption(index.row()).toHtmlEscaped())
                : QString());
        m_description->setAccessibleName(index.isValid() ? m_model.groupCaption(index.row())
                                                         : QString());
        return;
    }
    const CValueMinMaxSubProp& it = m_model.item(i);
    QString range = it.rangeLine();
    // The out-of-range mark is appended to the range line only when the value lies outside its
    // range.
    if (!it.inRange())
        range += QStringLiteral(" : [ ") + m_s.language.text(param_text::kOutOfRangeMark) +
                 QStringLiteral(" ]");
    // All model text is escaped before it enters the rich-text label, and CR LF in the description
    // becomes a line break.
    QString html = QStringLiteral("<b>%1</b><div style=\"margin-top:2px\">%2</div>")
                       .arg(it.name().toHtmlEscaped(), range.toHtmlEscaped());
    const QString description = it.description();
    if (!description.isEmpty())
        html += QStringLiteral("<div style=\"margin-top:2px\">%1</div>")
                    .arg(description.toHtmlEscaped().replace(QStringLiteral("\r\n"),
                                                             QStringLiteral("<br>")));
    m_description->setText(html);
    m_description->setAccessibleName(it.name());
    // Screen readers get the same text without markup: the range, then the description on its own
    // line.
    m_description->setAccessibleDescription(
        range + (description.isEmpty() ? QString() : u'\n' + description));
}

void CSettDevDlg::setBusy(bool busy)
{
    m_busy = busy;
    // Device buttons need an idle window and a device; the others only an idle window.
    for (QPushButton* b : m_ioButtons)
        b->setEnabled(!busy && m_bOnline);
    for (QPushButton* b : m_localButtons)
        b->setEnabled(!busy);
    m_writeOnlyChanged->setEnabled(!busy);
    // Edits while the device is read or written would be lost or sent half.
    m_gridModel->setReadOnly(busy);
    // An editor left open on the current cell is closed so no value is committed in the middle of
    // a job.
    if (busy)
        m_grid->closePersistentEditor(m_grid->currentIndex());
}

void CSettDevDlg::inform(unsigned textId)
{
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kSettingsCaption);
    r.text = m_s.language.text(textId);
    r.icon = PromptIcon::Information;
    m_s.prompter.ask(r);
}

void CSettDevDlg::OnReadAll()
{
    // Turned away while a job runs or without a device; the automatic read after the first show
    // goes through this guard too.
    if (m_busy || !m_bOnline)
        return;
    // The job runs on the worker with a fresh sink; the lambda it returns runs later on this
    // thread.
    runOnWorker([this] {
        QueuedSink sink(this);
        m_io.ReadAllParameters(m_model, sink, &m_worker->stopFlag());
        return [this] { inform(param_text::kReadDone); };
    });
}

void CSettDevDlg::runOnWorker(std::function<std::function<void()>()> job)
{
    // Busy is set before posting, so no second job or edit can start before the worker takes this
    // one.
    setBusy(true);
    m_worker->post([this, job = std::move(job)] {
        std::function<void()> done = job();
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done)] {
                // A window that is closing shows nothing more.
                if (m_closing)
                    return;
                // Idle is restored before the completion runs, so any box it opens sees enabled
                // buttons; ioFinished follows only after the completion returns, which for a
                // comparison is after its dialog closes.
                setBusy(false);
                // A job may return an empty completion.
                if (done)
                    done();
                emit ioFinished();
            },
            Qt::QueuedConnection);
    });
}

void CSettDevDlg::OnWriteAll()
{
    if (m_busy || !m_bOnline)
        return;
    // The write list follows the only-changed box; if any value in it is out of range the whole
    // write is refused, naming each item on its own line.
    const std::vector<WriteJob> jobs = m_model.writeJobs(m_writeOnlyChanged->isChecked());
    const QStringList refused = m_model.outOfRange(jobs);
    if (!refused.isEmpty()) {
        PromptRequest r;
        r.caption = m_s.language.text(param_text::kError);
        r.text = m_s.language.text(param_text::kOutOfRangeWrite).arg(refused.join(u"\r\n"));
        r.icon = PromptIcon::Error;
        m_s.prompter.ask(r);
        // ioFinished is emitted for a refused write too, although no job ran.
        emit ioFinished();
        return;
    }
    const int groups = m_model.groupCount();
    // The job list and group count are copied into the job.
    runOnWorker([this, jobs, groups] {
        QueuedSink sink(this);
        m_io.WriteAllParameters(jobs, groups, sink, &m_worker->stopFlag());
        return [this] { inform(param_text::kWriteDone); };
    });
}

void CSettDevDlg::OnCompare()
{
    if (m_busy || !m_bOnline)
        return;
    const int items = m_model.itemCount();
    runOnWorker([this, items] {
        QueuedSink progress(this);
        // The collecting sink stores values instead of applying them and only forwards progress,
        // so the grid stays as it is during a comparison.
        CollectSink sink(progress, items);
        m_io.ReadAllParameters(m_model, sink, &m_worker->stopFlag());
        // The values are copied into the completion because the sink ends with the job.
        return [this, values = sink.values] { finishCompare(values); };
    });
}

void CSettDevDlg::finishCompare(const std::vector<std::optional<int32_t>>& device)
{
    const std::vector<Difference> diffs = m_model.differences(device);
    if (diffs.empty()) {
        inform(param_text::kCompareSame);
        return;
    }
    CompareDialog dialog(m_model, diffs, this);
    // Nothing changes unless the operator accepts; keepDevice then decides which side's values the
    // model takes.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_model.applyComparison(diffs, dialog.keepDevice());
    // A comparison may touch any item, so every row is repainted.
    m_gridModel->refresh();
}

void CSettDevDlg::OnReset()
{
    if (m_busy)
        return;
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = m_s.language.text(param_text::kResetQuestion);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1; // No
    if (m_s.prompter.ask(r) != PromptAnswer::Yes)
        return;
    // Only a Yes resets the values; the grid is then repainted whole.
    m_model.resetToFactory();
    m_gridModel->refresh();
}

void CSettDevDlg::OnSave()
{
    if (m_busy)
        return;
    // The proposed name is built from today's date on the services' clock; an empty path means the
    // operator cancelled.
    const QString path =
        m_s.dialogs.saveFile(param_file::proposedName(m_s.clock.localTime().date()),
                             m_s.language.text(param_text::kFileFilter), param_file::kExtension);
    if (path.isEmpty())
        return;
    // The file call reports through the prompter itself; the grid is repainted afterwards in any
    // case.
    param_file::SaveParameterFile(path, m_model, m_s.prompter);
    m_gridModel->refresh();
}

void CSettDevDlg::OnLoad()
{
    if (m_busy)
        return;
    const QString path =
        m_s.dialogs.openFile(m_s.language.text(param_text::kFileFilter), param_file::kExtension);
    if (path.isEmpty())
        return;
    param_file::LoadParameterFile(path, m_model, m_s.prompter);
    // Loading may change any item, so the whole grid is repainted.
    m_gridModel->refresh();
}

void CSettDevDlg::OnRestart()
{
    if (m_busy || !m_bOnline)
        return;
    PromptRequest r;
    r.caption = m_s.language.text(param_text::kWarning);
    r.text = m_s.language.text(param_text::kRestartQuestion);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.topMost = true;
    if (m_s.prompter.ask(r) != PromptAnswer::Yes)
        return;
    // The wait box: an icon and one line, while the device restarts.
    auto* wait = new QDialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    wait->setObjectName(QStringLiteral("waitBox"));
    wait->setWindowTitle(m_s.language.text(param_text::kRestartCaption));
    auto* row = new QHBoxLayout(wait);
    auto* icon = new QLabel(wait);
    icon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    auto* text = new QLabel(m_s.language.text(param_text::kRestarting), wait);
    text->setObjectName(controlName(1142));
    row->addWidget(icon);
    row->addWidget(text);
    wait->show();
    // The wait box is kept so the completion can delete it; it is modeless and has no close
    // button, so it stays until the restart returns.
    m_waitBox = wait;
    setBusy(true);
    // Posted directly rather than through runOnWorker; its own completion removes the wait box and
    // clears busy.
    m_worker->post([this] {
        m_io.RestartDevice(m_options.restart);
        QMetaObject::invokeMethod(
            this,
            [this] {
                delete m_waitBox;
                m_waitBox = nullptr;
                setBusy(false);
                emit ioFinished();
            },
            Qt::QueuedConnection);
    });
}

void CSettDevDlg::OnPrintout()
{
    if (m_busy)
        return;
    const QDateTime now = m_s.clock.localTime();
    const QString path =
        m_s.dialogs.saveFile(QStringLiteral("hlc20_") + param_file::proposedName(now.date()),
                             m_s.language.text(param_text::kPrintFilter), QStringLiteral("html"));
    if (path.isEmpty())
        return;
    PrintoutStation station;
    station.online = m_bOnline;
    station.deviceAddress = m_s.settings.nDeviceAddress;
    const uint32_t ip = m_s.settings.dwIpAddress;
    if (settings_record::usesTcp(m_s.settings))
        station.link = QStringLiteral("%1.%2.%3.%4:%5")
                           .arg(ip >> 24)
                           .arg((ip >> 16) & 0xFF)
                           .arg((ip >> 8) & 0xFF)
                           .arg(ip & 0xFF)
                           .arg(m_s.settings.nTcpPort);
    else
        station.link = settings_record::portName(m_s.settings);
    // A .txt ending, in any letter case, chooses the plain-text printout; any other path gets
    // HTML.
    const bool text = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    const QString body = text ? param_printout::text(m_model, station, now)
                              : param_printout::html(m_model, station, now);
    QSaveFile f(path);
    const QByteArray bytes = body.toUtf8();
    // QSaveFile replaces the target only on commit, so a short write or failed commit leaves an
    // earlier file untouched and the box reports failure.
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    PromptRequest r;
    r.caption = m_s.language.text(ok ? param_text::kSettingsCaption : param_text::kError);
    r.text = m_s.language.text(ok ? param_text::kPrintSaved : param_text::kPrintFailed).arg(path);
    r.icon = ok ? PromptIcon::Information : PromptIcon::Error;
    m_s.prompter.ask(r);
}

void CSettDevDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first show starts the automatic read, after the configured delay.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_bOnline)
        QTimer::singleShot(m_options.autoReadDelayMs, this, &CSettDevDlg::OnReadAll);
}

void CSettDevDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc do nothing here: the window closes only by its buttons.
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}

void CSettDevDlg::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        // The job ends at its next register; the operator can close then.
        event->ignore();
        return;
    }
    // Unsaved changes need a Yes to close, with No as the default answer.
    if (m_model.HasChangedParameters()) {
        PromptRequest r;
        r.caption = m_s.language.text(param_text::kWarning);
        r.text = m_s.language.text(param_text::kUnsavedChanges);
        r.icon = PromptIcon::Warning;
        r.buttons = PromptButtons::YesNo;
        r.defaultButton = 1; // No
        if (m_s.prompter.ask(r) != PromptAnswer::Yes) {
            event->ignore();
            return;
        }
    }
    // The worker is stopped before the close is accepted; the opener sets WA_DeleteOnClose, so the
    // window is deleted next.
    m_worker->stop();
    event->accept();
    QDialog::closeEvent(event);
}
