/*
 * Runs the device search window: the constructor lays out the controls at fixed dialog-unit places
 * and leaves the window idle. OnStartStop() asks the operator with a worst-case estimate, then
 * starts the DeviceSearch on its worker. The worker's notifier only queues render() onto the GUI
 * thread, and render() pulls a snapshot, updates the progress, adds new devices at the top of the
 * list and, once the search has finished, joins the worker and restores the buttons. A close
 * during a search is put off: closeEvent() asks the search to stop and render() closes the window
 * after the finish. m_rows mirrors the list row for row, so OnRowChosen() can map the selected row
 * to its device.
 */
#include "tools/gui/find_device_window.h"

#include "foundation/gui/window_colours.h"
#include "foundation/gui/window_keys.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "tools/gui/tool_window_style.h"
#include "tools/tools_text.h"
#include "widgets/dialog_units.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

namespace tt = tools_text;

// The window in dialog units.
constexpr int kWidthDu = 300;
constexpr int kHeightDu = 236;

using tool_window::Place;
// Each entry holds a control id, then x, y, width and height in dialog units; createControls()
// looks them up by id.
constexpr Place kPlaces[] = {
    {CFindDeviceDlg::kDescription, 7, 7, 286, 34},
    {CFindDeviceDlg::kStartStopButton, 7, 45, 60, 30},
    {CFindDeviceDlg::kStatusEdit, 72, 45, 221, 30},
    {CFindDeviceDlg::kStopAtFirstCheck, 7, 80, 286, 10},
    {CFindDeviceDlg::kProgressBar, 7, 93, 286, 9},
    {CFindDeviceDlg::kProgressText, 7, 104, 180, 9},
    {CFindDeviceDlg::kTimeLeftText, 188, 104, 105, 9},
    {CFindDeviceDlg::kFoundLabel, 7, 117, 286, 9},
    {CFindDeviceDlg::kFoundList, 7, 127, 286, 80},
    {CFindDeviceDlg::kConnectButton, 7, 212, 150, 18},
    {CFindDeviceDlg::kCancelButton, 233, 212, 60, 18},
};

} // namespace

CFindDeviceDlg::CFindDeviceDlg(DeviceSearch& search, QStringList ports, SearchOptions options,
                               const _tagSTRUCT_SETTINGS& record, FindDeviceColours colours,
                               const CLanguage& language, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_search(search), m_ports(std::move(ports)), m_options(options),
      m_language(language), m_prompter(prompter, this), m_units(DialogUnits::forFont(dialogFont()))
{
    setObjectName(QStringLiteral("findDeviceWindow"));
    setWindowTitle(language.text(tt::kFindTitle));
    setFont(dialogFont());
    window_colours::paint(this, colours.background, colours.text, colours.value);
    createControls(record, colours);
    // Esc closes it as Cancel does (a search under way is stopped first).
    window_keys::closeOnEscape(this);
    setFixedSize(m_units.x(kWidthDu), m_units.y(kHeightDu));

    // The notifier runs on the worker: it only queues one rendering.
    m_search.setNotifier([this] {
        // exchange() returns the previous value, so only the first report after a render posts
        // one. If three reports arrive before the GUI thread runs, one render() is queued, and it
        // reads the newest snapshot.
        if (!m_renderQueued.exchange(true))
            QMetaObject::invokeMethod(this, &CFindDeviceDlg::render, Qt::QueuedConnection);
    });
    // showIdle() shows the search's last status, so a window opened after an earlier search shows
    // how that search ended; before the first search it shows the idle text.
    showIdle();
}

CFindDeviceDlg::~CFindDeviceDlg()
{
    // Normally the search has ended before the window closes; a window
    // destroyed otherwise still stops it first, and no notification can
    // reach it after the join.
    m_search.setNotifier({});
    // Stopping comes before the join, or the join would wait for the rest of the search, up to the
    // full address range on every port.
    m_search.requestStop();
    m_search.join();
}

void CFindDeviceDlg::createControls(const _tagSTRUCT_SETTINGS& record, FindDeviceColours)
{
    const CLanguage& lang = m_language;
    // Reparenting to the dialog gives the dialog ownership of the widget, so it is deleted with
    // the window.
    auto place = [&](QWidget* w, int id) {
        const Place& p = tool_window::placeOf(kPlaces, id);
        w->setParent(this);
        w->setObjectName(controlName(id));
        w->setGeometry(m_units.rect(p.x, p.y, p.width, p.height));
        return w;
    };
    // Neither default nor auto-default, so Enter never presses a button.
    auto button = [&](int id, unsigned textId) {
        auto* b = new QPushButton(tool_window::plain(lang.text(textId)));
        b->setAutoDefault(false);
        b->setDefault(false);
        place(b, id);
        return b;
    };

    m_description = new QLabel(tool_window::plain(lang.text(tt::kFindDescription)));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_description, kDescription);

    m_startStop = button(kStartStopButton, tt::kStartFind);
    m_status = new QPlainTextEdit;
    m_status->setReadOnly(true);
    m_status->setAccessibleName(lang.text(tt::kStatusName));
    m_status->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(m_status, kStatusEdit);

    m_stopAtFirst = new QCheckBox(lang.text(tt::kStopAtFirst));
    m_stopAtFirst->setChecked(m_options.stopAtFirst);
    place(m_stopAtFirst, kStopAtFirstCheck);

    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    // A 0..0 range would show the busy animation; 0..1 at value 0 shows an empty bar until the
    // first render.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setAccessibleName(lang.text(tt::kProgressName));
    place(m_progress, kProgressBar);
    m_progressText = new QLabel;
    place(m_progressText, kProgressText);
    m_timeLeft = new QLabel;
    m_timeLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_timeLeft, kTimeLeftText);

    auto* found = new QLabel(lang.text(tt::kFoundLabel));
    place(found, kFoundLabel);
    m_list = new QTreeWidget;
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(lang.text(tt::kSearchListName));
    m_list->setHeaderLabels({lang.text(tt::kColumnPort), lang.text(tt::kColumnName),
                             lang.text(tt::kColumnId), lang.text(tt::kColumnSettings)});
    m_list->headerItem()->setTextAlignment(kIdColumn, Qt::AlignCenter);
    m_list->headerItem()->setTextAlignment(kSettingsColumn, Qt::AlignCenter);
    // The list in the record's colours: background and value colour.
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, window_colours::fromColorRef(record.crBackground));
    pal.setColor(QPalette::Text, window_colours::fromColorRef(record.crValue));
    m_list->setPalette(pal);
    place(m_list, kFoundList);
    // Port paths are longer than the COMn of old: the port column takes
    // what the other three leave.
    const int listWidth = m_list->width();
    m_list->setColumnWidth(kNameColumn, m_units.x(70));
    m_list->setColumnWidth(kIdColumn, m_units.x(18));
    m_list->setColumnWidth(kSettingsColumn, m_units.x(88));
    m_list->setColumnWidth(kPortColumn, std::max(m_units.x(60), listWidth - m_units.x(180)));
    // The label's mnemonic moves focus to the list.
    found->setBuddy(m_list);

    m_connect = button(kConnectButton, tt::kConnectDevice);
    m_cancel = button(kCancelButton, tt::kCancel);

    connect(m_startStop, &QPushButton::clicked, this, &CFindDeviceDlg::OnStartStop);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CFindDeviceDlg::OnRowChosen);
    connect(m_connect, &QPushButton::clicked, this, [this] {
        if (m_chosen)
            done(Accepted);
    });
    // Cancel does nothing while a search runs; the search must end first, and the button is
    // disabled then anyway.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_searching)
            done(Rejected);
    });
}

void CFindDeviceDlg::showIdle()
{
    const QString status = m_search.snapshot().status;
    m_status->setPlainText(
        tool_window::plain(status.isEmpty() ? m_language.text(tt::kFindIdle) : status));
    m_connect->setEnabled(false);
    m_cancel->setEnabled(true);
    m_stopAtFirst->setEnabled(true);
    m_timeLeft->clear();
    m_progressText->clear();
}

void CFindDeviceDlg::OnStartStop()
{
    // Only the stop is asked for here; render() restores the buttons once the snapshot reports the
    // search finished.
    if (m_searching) {
        m_search.requestStop();
        return;
    }
    // Disabled while the question is open, so the button cannot be pressed again.
    m_startStop->setEnabled(false);
    // The maker's warning, then how long these ports can take.
    const int portCount = int(searchOrder(m_ports).size());
    const QString question =
        m_language.text(tt::kFindQuestion) + QStringLiteral("\r\n\r\n") +
        m_language.text(tt::kFindEstimate)
            .arg(portCount)
            .arg(search_text::duration(worstCaseMs(portCount, m_options), m_language));
    // No leaves only Cancel, as the operator chose not to search.
    if (m_prompter.ask(yesNoQuestion(m_language.text(tt::kWarningCaption), question,
                                     PromptIcon::Warning)) != PromptAnswer::Yes)
        return;

    // The checkbox is read only when a search starts; later changes are locked out until it ends.
    m_options.stopAtFirst = m_stopAtFirst->isChecked();
    // The list, m_rows and m_rowsShown are reset together, so the new search's devices, which
    // start again at index 0, line up with the rows.
    m_list->clear();
    m_rows.clear();
    m_rowsShown = 0;
    m_chosen.reset();
    m_searching = true;
    m_connect->setEnabled(false);
    m_cancel->setEnabled(false);
    m_stopAtFirst->setEnabled(false);
    m_startStop->setText(tool_window::plain(m_language.text(tt::kStopFind)));
    m_startStop->setEnabled(true);
    // If the worker cannot start, every change made above is undone before the error is shown.
    if (!m_search.start(m_ports, m_options)) {
        m_searching = false;
        m_startStop->setText(tool_window::plain(m_language.text(tt::kStartFind)));
        showIdle();
        m_prompter.ask(messageBox(m_language.text(tt::kErrorCaption),
                                  m_language.text(tt::kThreadFailed), PromptIcon::Error));
    }
}

void CFindDeviceDlg::render()
{
    // Cleared before the snapshot is read, so a change published after this point queues another
    // render instead of being lost.
    m_renderQueued.store(false);
    const SearchSnapshot s = m_search.snapshot();
    // While a close is pending, the stopping text set in closeEvent() stays in place.
    if (!m_closePending)
        m_status->setPlainText(tool_window::plain(s.status));

    const SearchProgress& p = s.progress;
    // At least 1, so the bar never falls back to the busy range 0..0; the value is kept within the
    // range.
    m_progress->setRange(0, int(std::max<int64_t>(1, p.stepsTotal)));
    m_progress->setValue(int(std::min(p.stepsDone, p.stepsTotal)));
    if (p.port > 0) {
        m_progressText->setText(m_language.text(tt::kProgressFormat)
                                    .arg(p.port)
                                    .arg(p.portCount)
                                    .arg(p.setting)
                                    .arg(p.settingCount)
                                    .arg(p.address));
    }
    // Only updated while running; the finish step below clears it.
    if (s.running) {
        m_timeLeft->setText(
            p.msLeft
                ? m_language.text(tt::kTimeLeft).arg(search_text::duration(*p.msLeft, m_language))
                : m_language.text(tt::kTimeLeftUnknown));
    }
    m_progress->setAccessibleDescription(m_progressText->text() + QStringLiteral("; ") +
                                         m_timeLeft->text());

    // New rows go to the top.
    for (size_t i = m_rowsShown; i < s.devices.size(); ++i) {
        const FoundDevice& d = s.devices[i];
        auto* item = new QTreeWidgetItem;
        item->setText(kPortColumn, d.port);
        item->setText(kNameColumn, search_text::name(d, m_language));
        item->setText(kIdColumn, QString::number(d.address));
        item->setText(kSettingsColumn, search_text::settings(d, m_language));
        item->setTextAlignment(kIdColumn, Qt::AlignCenter);
        item->setTextAlignment(kSettingsColumn, Qt::AlignCenter);
        m_list->insertTopLevelItem(0, item);
        m_rows.insert(m_rows.begin(), d);
    }
    m_rowsShown = s.devices.size();
    // A single device found is the one to connect to: chosen already.
    if (m_rows.size() == 1 && m_list->selectedItems().isEmpty()) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }

    // m_searching makes this step run once per search, even if later snapshots still report it
    // finished.
    if (m_searching && s.finished) {
        m_searching = false;
        // The worker has published its end, and the join waits for its thread to return before the
        // window can start another search.
        m_search.join();
        m_connect->setEnabled(false);
        m_cancel->setEnabled(true);
        m_stopAtFirst->setEnabled(true);
        m_timeLeft->clear();
        m_startStop->setText(tool_window::plain(m_language.text(tt::kStartFind)));
        m_startStop->setEnabled(true);
        // A row chosen while the search ran may be taken now.
        OnRowChosen();
        // A close asked for during the search ends the window here, and the access note is not
        // shown.
        if (m_closePending) {
            done(Rejected);
            return;
        }
        if (!s.accessNote.isEmpty()) {
            m_prompter.ask(messageBox(m_language.text(tt::kWarningCaption), s.accessNote,
                                      PromptIcon::Warning));
        }
    }
}

void CFindDeviceDlg::OnRowChosen()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Single selection, so the first selected item is the only one; its top-level index is also
    // its index in m_rows.
    const int row = selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
    if (row < 0 || size_t(row) >= m_rows.size()) {
        m_chosen.reset();
        m_connect->setEnabled(false);
        return;
    }
    m_chosen = m_rows[size_t(row)];
    // A row chosen during the search is remembered, but it can only be confirmed after the search
    // ends.
    m_connect->setEnabled(!m_searching);
}

void CFindDeviceDlg::closeEvent(QCloseEvent* event)
{
    // The close is refused for now; render() calls done(Rejected) once the snapshot reports the
    // search finished.
    if (m_searching) {
        // The window goes once the search has stopped (render() closes it).
        m_closePending = true;
        m_search.requestStop();
        m_startStop->setEnabled(false);
        m_status->setPlainText(m_language.text(tt::kStopping));
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CFindDeviceDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do nothing here.
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}
