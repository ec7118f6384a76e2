/*
 * Builds the parameter editor window around a ParameterEditorSession it owns. createControls lays
 * out the grid, the description pane, the buttons and the progress bar, and listen routes the
 * session's callbacks to them. Buttons only forward to the session, and its listener reports back
 * progress, changed items, the busy state, the end of a job and a compare's differences. showBusy
 * enables controls from the busy flag and the online mode. The first showing of an online window
 * schedules a read of all parameters. On destruction the listener is emptied before the session is
 * stopped.
 */
#include "params/gui/param_editor_window.h"

#include "foundation/gui/wait_box.h"
#include "foundation/gui/window_colours.h"
#include "foundation/gui/window_keys.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "params/gui/compare_dialog.h"
#include "params/gui/param_grid_model.h"
#include "params/param_texts.h"
#include "widgets/dialog_units.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The window's fixed size in dialog units, turned into pixels in createControls from the dialog
// font.
constexpr int kWidthDu = 398;
constexpr int kHeightDu = 425;

} // namespace

// m_language is bound through m_session. This works because m_session is declared first and
// already holds the moved-in session.
CSettDevDlg::CSettDevDlg(std::unique_ptr<ParameterEditorSession> session, QWidget* parent)
    : QDialog(parent), m_session(std::move(session)), m_language(m_session->services().language)
{
    setObjectName(QStringLiteral("CSettDevDlg"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    setWindowTitle(m_language.text(param_text::kEditorCaption));
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    const _tagSTRUCT_SETTINGS& settings = m_session->services().settings;
    window_colours::paint(this, settings.crBackground, settings.crText);
    createControls();
    listen();
    // Esc closes the editor as Close does, asking about unsaved changes;
    // Ctrl+S and Ctrl+O are Save and Load, when those buttons may be used.
    window_keys::closeOnEscape(this);
    // Each shortcut looks its button up by object name when it fires and clicks it only if
    // enabled. Save and Load therefore follow the same busy state that showBusy gives the buttons.
    const std::pair<int, QKeySequence> keys[] = {{kSaveButton, QKeySequence::Save},
                                                 {kLoadButton, QKeySequence::Open}};
    for (const auto& [id, sequence] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            auto* b = findChild<QPushButton*>(controlName(id));
            if (b && b->isEnabled())
                b->click();
        });
    }
}

CSettDevDlg::~CSettDevDlg()
{
    // The listener is emptied first, so callbacks raised while the session stops no longer reach
    // this window's widgets.
    m_session->setListener({});
    m_session->stop();
}

void CSettDevDlg::listen()
{
    ParameterEditorSession::Listener l;
    // The position goes straight into the bar, whose range is set to 0..100 in createControls.
    l.progress = [this](int position) { m_progress->setValue(position); };
    // A negative index means every item may have changed, so all group rows are refreshed.
    // Otherwise only that item's row is refreshed.
    l.itemChanged = [this](int index) {
        if (index < 0)
            m_gridModel->refresh();
        else
            m_gridModel->refreshItem(index);
    };
    l.busyChanged = [this](bool busy) { showBusy(busy); };
    // The session's end of a job is passed on as the window's ioFinished signal.
    l.jobEnded = [this] { emit ioFinished(); };
    // A finished compare opens the choice dialog. The choice reaches the session only when that
    // dialog is accepted.
    l.differences = [this](const std::vector<Difference>& diffs) { chooseDifferences(diffs); };
    m_session->setListener(std::move(l));
}

void CSettDevDlg::createControls()
{
    const DialogUnits du = DialogUnits::forFont(font());
    setFixedSize(du.x(kWidthDu), du.y(kHeightDu));
    const CLanguage& l = m_language;
    // Gives a widget its object name from its control id and its geometry in dialog units. An id
    // of 0 leaves the name unset, as for the separator lines.
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        if (id)
            w->setObjectName(controlName(id));
        w->setGeometry(du.rect(x, y, width, height));
        return w;
    };
    auto button = [&](int id, unsigned textId, int x, int y, int width, int height) {
        auto* b = new QPushButton(l.text(textId), this);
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
    // The grid model edits the session's own model and asks through the session's prompter, so
    // edits land where reads and writes work.
    m_gridModel = new ParamGridModel(m_session->model(), m_session->services().prompter, this);
    m_grid = new QTreeView(gridPlace);
    m_grid->setObjectName(QStringLiteral("parameterGrid"));
    m_grid->setAccessibleName(l.text(param_text::kEditorCaption));
    m_grid->setModel(m_gridModel);
    m_grid->setHeaderHidden(true);
    m_grid->setAlternatingRowColors(false);
    // Typing into a selected value cell, double-clicking or F2 starts editing.
    // ParamGridModel::flags still decides which cells allow it.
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
    // A zero rect is enough, because the layout inside gridPlace sizes the label.
    place(m_description, kDescription, 0, 0, 0, 0);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_description->setTextFormat(Qt::RichText);
    // Six text lines plus 8 px for the margin and border keep the pane's height fixed whatever the
    // text.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 6 + 8);
    m_description->setMargin(3);
    m_description->setAutoFillBackground(true);
    m_description->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; }")
            .arg(ParamGridModel::kDescriptionBackground.name(),
                 ParamGridModel::kDescriptionText.name(), ParamGridModel::kLines.name()));
    box->addWidget(m_description);

    // Group rows span both columns. Each group opens expanded or collapsed as its `expanded` flag
    // in the model says.
    for (int g = 0; g < model().groupCount(); ++g) {
        m_grid->setFirstColumnSpanned(g, QModelIndex(), true);
        m_grid->setExpanded(m_gridModel->index(g, 0), model().group(g).expanded);
    }
    // The value column is as wide as its widest value ("99999 [ out of
    // range ]" included); the names take the rest.
    m_grid->header()->setStretchLastSection(false);
    m_grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The description follows the current row and is rebuilt whenever the model reports changed
    // data, such as after a read or an edit.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { showDescription(current); });
    connect(m_gridModel, &QAbstractItemModel::dataChanged, this,
            [this] { showDescription(m_grid->currentIndex()); });

    // m_localButtons are enabled whenever the window is not busy. m_ioButtons are enabled
    // additionally only online (see showBusy).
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
    m_writeOnlyChanged = new QCheckBox(l.text(param_text::kWriteOnlyChanged), this);
    // Writing only changed values is the default.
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
    // Close joins neither list, so it stays enabled while busy. closeEvent then leaves the
    // decision to the session's confirmClose.
    button(kCloseButton, param_text::kCloseButton, 335, 407, 58, 16);

    // Accessible names are set before line breaks are inserted below, with CR LF read as a blank,
    // so a screen reader hears one line.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAccessibleName(
            QString(b->text()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    // Two-line captions: the table's CR LF is a line break here, and a text
    // too wide for its button is broken at the blank nearest its middle, as
    // a multi-line Windows button wraps it.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        QString t = b->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // 8 px are kept for the button's frame. A caption that already holds a break is left as it
        // is.
        if (!t.contains(u'\n') && b->fontMetrics().horizontalAdvance(t) > b->width() - 8) {
            qsizetype best = -1;
            // The blank nearest the middle wins. For "Write all parameters" (20 chars, middle 10)
            // the blanks are at 5 and 9, so 9 is chosen and the text becomes "Write all" over
            // "parameters".
            for (qsizetype i = t.indexOf(u' '); i >= 0; i = t.indexOf(u' ', i + 1)) {
                if (best < 0 || qAbs(i - t.size() / 2) < qAbs(best - t.size() / 2))
                    best = i;
            }
            // A blank at index 0 would leave an empty first line and is not used. No blank at all
            // leaves the text unbroken.
            if (best > 0)
                t[best] = u'\n';
        }
        b->setText(t);
    }

    // Buttons are found by the object names `place` gave them, so every id used here must have
    // been created above.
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
    connect(findChild<QPushButton*>(controlName(kCloseButton)), &QPushButton::clicked, this,
            &QWidget::close);

    // Offline the device buttons start disabled. showBusy keeps them off because it also checks
    // online().
    if (!m_session->online()) {
        for (QPushButton* b : m_ioButtons)
            b->setEnabled(false);
    }
    // Starting on item 0's name cell also fills the description through the currentChanged
    // connection.
    m_grid->setCurrentIndex(m_gridModel->indexOfItem(0, ParamGridModel::kNameColumn));
}

void CSettDevDlg::expandAll(bool expand)
{
    for (int g = 0; g < model().groupCount(); ++g)
        m_grid->setExpanded(m_gridModel->index(g, 0), expand);
}

void CSettDevDlg::showDescription(const QModelIndex& index)
{
    // Group rows and invalid indexes give -1. A group shows its bold caption, and nothing shows an
    // empty pane.
    const int i = m_gridModel->itemIndex(index);
    if (i < 0) {
        m_description->setText(
            index.isValid()
                ? QStringLiteral("<b>%1</b>").arg(model().groupCaption(index.row()).toHtmlEscaped())
                : QString());
        m_description->setAccessibleName(index.isValid() ? model().groupCaption(index.row())
                                                         : QString());
        return;
    }
    const CValueMinMaxSubProp& it = model().item(i);
    QString range = it.rangeLine();
    // An out-of-range value is marked in the description as well as in the grid.
    if (!it.inRange())
        range += QStringLiteral(" : [ ") + m_language.text(param_text::kOutOfRangeMark) +
                 QStringLiteral(" ]");
    QString html = QStringLiteral("<b>%1</b><div style=\"margin-top:2px\">%2</div>")
                       .arg(it.name().toHtmlEscaped(), range.toHtmlEscaped());
    const QString description = it.description();
    // The description is HTML-escaped first and its CR LF pairs then become <br>, so the inserted
    // tags are not escaped.
    if (!description.isEmpty())
        html += QStringLiteral("<div style=\"margin-top:2px\">%1</div>")
                    .arg(description.toHtmlEscaped().replace(QStringLiteral("\r\n"),
                                                             QStringLiteral("<br>")));
    m_description->setText(html);
    m_description->setAccessibleName(it.name());
    // Readers get the range and description as plain text, without the HTML.
    m_description->setAccessibleDescription(
        range + (description.isEmpty() ? QString() : u'\n' + description));
}

// Called by the session's busyChanged. Every control that could start another job, or edit values,
// follows `busy`.
void CSettDevDlg::showBusy(bool busy)
{
    for (QPushButton* b : m_ioButtons)
        b->setEnabled(!busy && m_session->online());
    for (QPushButton* b : m_localButtons)
        b->setEnabled(!busy);
    m_writeOnlyChanged->setEnabled(!busy);
    // Edits while the device is read or written would be lost or sent half.
    m_gridModel->setReadOnly(busy);
    // An open cell editor is closed so no half-typed value is committed during the job.
    if (busy)
        m_grid->closePersistentEditor(m_grid->currentIndex());
    // A restart's wait box is removed when the session reports it is no longer busy.
    if (!busy && m_waitBox) {
        m_waitBox->finish();
        delete m_waitBox;
        m_waitBox = nullptr;
    }
}

void CSettDevDlg::OnReadAll()
{
    m_session->readAll();
}

void CSettDevDlg::OnWriteAll()
{
    // A refused write starts no job, so no jobEnded will arrive and ioFinished is emitted here
    // instead.
    if (!m_session->writeAll(m_writeOnlyChanged->isChecked()) && !m_session->busy())
        emit ioFinished(); // refused before anything was sent
}

void CSettDevDlg::OnCompare()
{
    m_session->compare();
}

void CSettDevDlg::chooseDifferences(const std::vector<Difference>& diffs)
{
    // Modal to the editor only; the choice comes back when it closes.
    auto* dialog = new CompareDialog(model(), diffs, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // `diffs` is copied into the lambda so it outlives this call. keepDevice() returns its flags
    // in the same order.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, diffs] { m_session->applyComparison(diffs, dialog->keepDevice()); });
    // open() returns at once, and together with window modality only the editor is blocked while
    // the choice is made.
    dialog->open();
}

void CSettDevDlg::OnReset()
{
    m_session->resetToFactory();
}

void CSettDevDlg::OnSave()
{
    m_session->saveFile();
}

void CSettDevDlg::OnLoad()
{
    m_session->loadFile();
}

void CSettDevDlg::OnRestart()
{
    // A refused restart shows no wait box.
    if (!m_session->restart())
        return;
    // The wait box: an icon and one line, while the device restarts; it
    // goes when the session is no longer busy.
    m_waitBox = new WaitBox(this, m_language.text(param_text::kRestartCaption),
                            m_language.text(param_text::kRestarting));
    m_waitBox->show();
}

void CSettDevDlg::OnPrintout()
{
    m_session->printout();
}

// The automatic read runs only once, on the first showing of an online window, after the
// configured delay. That lets the window paint before the read begins.
void CSettDevDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_session->online())
        QTimer::singleShot(m_session->options().autoReadDelayMs, this, &CSettDevDlg::OnReadAll);
}

void CSettDevDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc do nothing here: the window closes only by its buttons.
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}

void CSettDevDlg::closeEvent(QCloseEvent* event)
{
    // confirmClose may ask about unsaved changes. A refusal keeps the window open, and the session
    // is not stopped.
    if (!m_session->confirmClose()) {
        event->ignore();
        return;
    }
    m_session->stop();
    event->accept();
    QDialog::closeEvent(event);
}
