/*
 * The database window's behaviour: it builds its controls from the layout tables, wires the panels
 * and navigation buttons, and reads day files on a worker whose results come back to the window's
 * thread. Each request carries a ticket. m_loadingTicket marks the full load being waited for, and
 * m_appendTicket marks the read of records a followed day gained, so onLoaded can route a result
 * or drop a stale one. The follow timer only runs while the window is shown, and view preferences
 * are written after a pause. The constructor creates the loader before the controls because the
 * file panel is handed *m_loader, and the destructor drops the loader last.
 */
#include "database/gui/database_window.h"

#include "database/data_view_prefs.h"
#include "database/database_options.h"
#include "database/database_text.h"
#include "database/event_history.h"
#include "database/gui/data_pictures.h"
#include "database/gui/database_window_layout.h"
#include "database/gui/database_window_parts.h"
#include "database/gui/plot_widget.h"
#include "database/recorder.h"
#include "foundation/device_catalogue.h"
#include "foundation/file_error.h"
#include "foundation/gui/window_colours.h"
#include "foundation/language.h"
#include "foundation/profile_store.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

using namespace database_text;
using database_window::color;
using database_window::tell;
namespace layout = database_window_layout;

CDataDlg::CDataDlg(const DataDlgServices& services, QWidget* owner)
    : QDialog(nullptr), m_services(services), m_owner(owner)
{
    // Comes before windowIcon() and the navigation buttons, which refer to the pictures by their
    // numbers; repeated construction registers nothing twice.
    data_pictures::registerPictures();
    const CLanguage& lang = m_services.language;
    setObjectName(QStringLiteral("CDataDlg"));
    setWindowIcon(data_pictures::windowIcon());
    setWindowTitle(lang.text(kWindowTitle));
    // With no parent the dialog is a top-level window; these flags give it a title bar, system
    // menu, minimise, maximise and close box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    window_colours::paint(this, m_services.settings.crBackground, m_services.settings.crText);

    // Worker and recorder callbacks can arrive after the window is destroyed; every queued lambda
    // checks this guarded pointer before touching the window.
    QPointer<CDataDlg> self(this);
    // The loader calls back on its worker: the window takes each result on
    // its own thread.
    m_loader = std::make_unique<DayLoader>(
        [self](uint64_t ticket, std::shared_ptr<LoadedDay> day) {
            // Both full loads and follow reads arrive here. The day is moved into the queued call,
            // and onLoaded tells the two apart by ticket.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ticket, day = std::move(day)]() mutable {
                    if (self)
                        self->onLoaded(ticket, std::move(day));
                },
                Qt::QueuedConnection);
        },
        [self](uint64_t ticket, std::shared_ptr<DayFolderScan> scan) {
            // A folder scan goes with its ticket to the file panel, again on the window's thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ticket, scan = std::move(scan)] {
                    if (self)
                        self->m_files->onListed(ticket, *scan);
                },
                Qt::QueuedConnection);
        });
    // Single-shot and restarted by every savePrefs, so the profile is written kViewSaveDelayMs
    // after the last of a burst of changes.
    m_viewSaveTimer = new QTimer(this);
    m_viewSaveTimer->setObjectName(QStringLiteral("viewSaveTimer"));
    m_viewSaveTimer->setSingleShot(true);
    connect(m_viewSaveTimer, &QTimer::timeout, this, &CDataDlg::flushPrefs);
    // Repeats; showEvent starts it and hideEvent stops it, so a hidden window never polls the
    // file.
    m_followTimer = new QTimer(this);
    m_followTimer->setObjectName(QStringLiteral("followTimer"));
    m_followTimer->setInterval(kFollowIntervalMs);
    connect(m_followTimer, &QTimer::timeout, this, &CDataDlg::follow);

    // Controls must exist before connectCommands wires them and before the options below reach
    // m_series and m_record.
    createControls();
    connectCommands();
    // What is stored, from the moment the window exists: the recorder may
    // not have read the options yet, and a Save must not store its defaults.
    const DatabaseOptions options = database_options::load(m_services.profile);
    m_series->setColors(options.seriesColors);
    m_record->applyOptions(options);
    // When nothing is remembered, the series panel keeps what createControls gave it.
    if (const auto prefs = data_view_prefs::load(m_services.profile))
        m_series->applyPrefs(*prefs);
    // The recorder may call this from its own thread; the call is queued to the window, which
    // reads the control word there.
    m_services.recorder.setRecordButtonsListener([self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->UpdateRecordButtons();
            },
            Qt::QueuedConnection);
    });
    // Initial state: buttons from the control word, the folder listing, the scale and a first
    // drawing of the empty plot.
    UpdateRecordButtons();
    RefreshFileList();
    RecomputeSeriesScale();
    redrawPlot();
}

CDataDlg::~CDataDlg()
{
    // A view change still waiting on the timer is written before the window goes.
    flushPrefs();
    // After this the recorder has no way to queue calls to the dying window.
    m_services.recorder.setRecordButtonsListener({});
    // The worker ends before the controls it reports to go away.
    m_loader.reset();
}

void CDataDlg::createControls()
{
    const CLanguage& lang = m_services.language;
    // The layout tables are in dialog units; these convert them to pixels for the window's font.
    const DialogUnits units = DialogUnits::forFont(font());
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->setBackgroundRole(QPalette::Window);
    // The contents keep their design size; when the window is smaller the
    // scroll area's bars move them, so offset and bars never disagree.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("content"));
    // Design size from the layout, converted from dialog units like every control's place.
    m_content->setFixedSize(units.x(layout::kWidthDu), units.y(layout::kHeightDu));
    m_content->setAutoFillBackground(true);
    m_scroll->setWidget(m_content);
    auto* vbox = new QVBoxLayout(this);
    vbox->setContentsMargins(0, 0, 0, 0);
    vbox->addWidget(m_scroll);
    // The window opens exactly as large as the contents.
    resize(m_content->size());
    const layout::Placer placer(m_content, units);
    QWidget* c = m_content;

    // m_plot is created only by the PlotFrame decoration, so the lines after this loop rely on the
    // table holding one.
    for (const layout::Decoration& d : layout::decorations()) {
        const QRect r = units.rect(d.x, d.y, d.width, d.height);
        switch (d.kind) {
        case layout::Decoration::Kind::PlotFrame: {
            auto* frame = new QFrame(c);
            frame->setFrameShape(QFrame::Panel);
            frame->setFrameShadow(QFrame::Sunken);
            frame->setLineWidth(1);
            frame->setGeometry(r);
            // The plot fills its frame inside the frame's line.
            m_plot = new CGraphMix(lang, c);
            m_plot->setObjectName(controlName(kPlot));
            // For example, a frame at (10, 10) sized 100×50 gives a plot at (11, 11) sized 98×48.
            m_plot->setGeometry(r.adjusted(1, 1, -1, -1));
            break;
        }
        case layout::Decoration::Kind::Frame: {
            auto* frame = new QFrame(c);
            frame->setFrameShape(QFrame::Box);
            frame->setFrameShadow(QFrame::Sunken);
            frame->setGeometry(r);
            break;
        }
        case layout::Decoration::Kind::Separator: {
            auto* line = new QFrame(c);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setGeometry(r);
            break;
        }
        case layout::Decoration::Kind::Icon: {
            auto* icon = new QLabel(c);
            icon->setGeometry(r);
            // The window icon is drawn at the label's size, centred.
            icon->setPixmap(data_pictures::windowIcon().pixmap(icon->size()));
            icon->setAlignment(Qt::AlignCenter);
            break;
        }
        }
    }
    m_plot->setFont(dialogFont());
    m_plot->setAccessibleName(lang.text(kPlotName));
    m_plot->setMagnifierCursor(data_pictures::zoomCursor());

    const uint32_t background = m_services.settings.crBackground;
    // Each row holds a control id, a text id and a picture number. The row order fixes the indexes
    // of m_navButtons that connectCommands uses: 0 zoom, 1 box zoom, 2 whole day, 3 back, 4
    // forward, 5 cursor.
    const struct
    {
        int id;
        unsigned name;
        int picture;
    } nav[] = {{kZoom, kButtonZoom, data_pictures::kZoom},
               {kBoxZoom, kButtonBoxZoom, data_pictures::kBoxZoom},
               {kWholeDay, kButtonWholeDay, data_pictures::kWholeDay},
               {kBack, kButtonBack, data_pictures::kBack},
               {kForward, kButtonForward, data_pictures::kForward},
               {kCursor, kButtonCursor, data_pictures::kCursor}};
    // m_navButtons has six slots, one for each row of nav.
    for (size_t i = 0; i < m_navButtons.size(); ++i) {
        auto* b = placer.put(new CIconButton(c), nav[i].id);
        b->SetBackgroundColor(background);
        // The same picture serves both looks, at 24×24.
        b->SetIcons(nav[i].picture, 24, 24, nav[i].picture, 24, 24);
        b->setAccessibleName(lang.text(nav[i].name));
        b->setToolTip(lang.text(nav[i].name));
        m_navButtons[i] = b;
    }

    // The panels come after the loader and the plot, which they are handed by reference.
    m_files = new DayFilePanel(m_services.databaseDir, m_services.prompter, lang, *m_loader, placer,
                               this);
    m_record =
        new RecordPanel(lang, m_services.prompter, m_services.recorder, background, placer, this);
    m_series = new SeriesPanel(lang, m_services.prompter, m_services.colors, *m_plot, placer, this);

    auto* eventGroup = placer.put(new QGroupBox(lang.text(kEventHistory), c), kEventGroup);
    m_eventTable =
        database_window::reportList(c, {lang.text(kColumnEventName), lang.text(kColumnEventTime)},
                                    {360, 60}, {Qt::AlignLeft, Qt::AlignHCenter});
    m_eventTable->setAccessibleName(lang.text(kEventHistory));
    // It is placed before its columns are sized because the name column's width comes from the
    // placed width. For example, a 400-pixel list gives 400 − 60 − 22 = 318 pixels for names.
    placer.put(m_eventTable, kEventList);
    // The time column stays in sight: the name column takes what is left.
    m_eventTable->setColumnWidth(0, m_eventTable->width() - 60 - 22);
    auto* close = placer.put(new QPushButton(lang.text(kTextClose), c), kClose);
    close->setAutoDefault(false);
    // Close hides the window just as the close box does (see closeEvent).
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    // The group boxes go behind the controls placed on them.
    m_files->group()->lower();
    // Otherwise the later-created group box would be stacked over the list it frames.
    eventGroup->lower();

    // Tab goes through the controls in the order of the dialog template.
    std::vector<int> order{kPlot,      kZoom,     kBoxZoom, kWholeDay, kBack,    kForward,
                           kCursor,    kCalendar, kExport,  kFileList, kRefresh, kDelete,
                           kDeleteAll, kRecord,   kPause,   kStop};
    // Each series row adds its four controls in order. With kSeriesCount rows this adds four ids
    // per row.
    for (int k = 0; k < kSeriesCount; ++k)
        order.insert(order.end(), {kVisible1 + k, kSeriesList1 + k, kMaxEdit1 + k, kSwatch1 + k});
    order.insert(order.end(), {kLineWidth, kAutoRecord, kInterval, kSave, kEventList, kClose});
    QWidget* previous = nullptr;
    // Controls are found by their "ctl<id>" names among the content's direct children. An id with
    // no control is skipped, and the chain goes on from the last control found.
    for (int id : order) {
        QWidget* w = c->findChild<QWidget*>(controlName(id), Qt::FindDirectChildrenOnly);
        if (w && previous)
            setTabOrder(previous, w);
        if (w)
            previous = w;
    }
}

void CDataDlg::connectCommands()
{
    // The indexes follow the row order of the nav table in createControls.
    connect(m_navButtons[0], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::Zoom)); });
    connect(m_navButtons[1], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::BoxZoom)); });
    connect(m_navButtons[2], &CIconButton::clicked, this, &CDataDlg::OnWholeDay);
    connect(m_navButtons[3], &CIconButton::clicked, this, &CDataDlg::OnBack);
    connect(m_navButtons[4], &CIconButton::clicked, this, &CDataDlg::OnForward);
    connect(m_navButtons[5], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::Cursor)); });
    connect(m_eventTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OnEventDoubleClicked(row); });
    // LoadDayFile's result is dropped; it is false when no file is selected or the loader gave no
    // ticket.
    connect(m_files, &DayFilePanel::loadRequested, this, [this] { LoadDayFile(); });
    connect(m_files, &DayFilePanel::exportRequested, this, &CDataDlg::exportRequested);
    // Every change of the plot's view updates the span the file panel would export.
    connect(m_plot, &CGraphMix::viewChanged, this, &CDataDlg::updateSpan);
    // Starting or stopping a recording changes the day files, so the list is read again later.
    connect(m_record, &RecordPanel::recordingChanged, m_files, &DayFilePanel::refreshLater);
    connect(m_record, &RecordPanel::saveClicked, this, &CDataDlg::OnSave);
    // A new colour only reaches the recorder and profile through Save, so Save is enabled.
    connect(m_series, &SeriesPanel::colorPicked, this, [this] { m_record->setSaveEnabled(true); });
    // View changes go through the delayed write, not straight to the profile.
    connect(m_series, &SeriesPanel::viewChanged, this, &CDataDlg::savePrefs);
}

void CDataDlg::savePrefs()
{
    // The flag, not the timer, decides whether flushPrefs writes, so a flush after a stopped timer
    // still stores the change.
    m_viewChanged = true;
    m_viewSaveTimer->start(kViewSaveDelayMs);
}

void CDataDlg::flushPrefs()
{
    // Stopped first, so a pending timeout cannot write a second time.
    m_viewSaveTimer->stop();
    if (!m_viewChanged)
        return;
    m_viewChanged = false;
    // A profile that cannot be written only costs the remembered view.
    data_view_prefs::save(m_services.profile, m_series->prefs());
}

void CDataDlg::ShowWindow()
{
    // A modal owner blocks every window that is not its own: the database
    // window is made one of its windows without becoming its child.
    if (m_owner && m_owner->windowHandle()) {
        // Makes the native window exist so windowHandle() is not null when the transient parent is
        // set.
        winId();
        if (windowHandle() && windowHandle()->transientParent() != m_owner->windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    // An already shown window is restored from minimised and brought forward before the common
    // path below.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    UpdateRecordButtons();
    show();
    raise();
    activateWindow();
}

void CDataDlg::closeEvent(QCloseEvent* event)
{
    // The window lives as long as the main window: closing only hides it.
    event->ignore();
    // hide() runs hideEvent, which writes the view and stops following.
    hide();
}

void CDataDlg::hideEvent(QHideEvent* event)
{
    // Hiding is one of the moments a pending view change is written.
    flushPrefs();
    m_followTimer->stop();
    QDialog::hideEvent(event);
}

void CDataDlg::showEvent(QShowEvent* event)
{
    // Following starts with each show; the first check comes kFollowIntervalMs later.
    m_followTimer->start();
    QDialog::showEvent(event);
}

void CDataDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do nothing here.
    if (!swallowEnterAndEscape(event))
        QWidget::keyPressEvent(event);
}

void CDataDlg::RefreshFileList()
{
    m_files->RefreshFileList();
}

// --- loading ----------------------------------------------------------------

bool CDataDlg::LoadDayFile()
{
    const QString path = m_files->selectedPath();
    // No selection: nothing is read and the plot keeps its day.
    if (path.isEmpty())
        return false;
    // The caption is reset while the new day is read.
    setWindowTitle(m_services.language.text(kWindowTitle));
    const QString name = m_files->selectedName();
    // What a day being followed gained meanwhile belongs to the old day.
    m_appendTicket = 0;
    // A ticket of 0 means no load was started, and isLoading stays false.
    m_loadingTicket = m_loader->load(path);
    if (m_loadingTicket == 0)
        return false;
    // The plot keeps its drawing while the file is read; the caption says
    // what is coming.
    m_plot->view().caption = fillIn(m_services.language.text(kLoading), {name});
    m_plot->update();
    return true;
}

void CDataDlg::onLoaded(uint64_t ticket, std::shared_ptr<LoadedDay> day)
{
    // Follow results are routed first. Ticket 0 never matches because m_appendTicket is 0 when
    // nothing is being followed.
    if (ticket != 0 && ticket == m_appendTicket) {
        m_appendTicket = 0;
        onAppended(*day);
        return;
    }
    // An older request finishing after a newer one is not shown.
    if (ticket != m_loadingTicket)
        return;
    // Clearing the ticket ends isLoading and lets follow run again.
    m_loadingTicket = 0;
    const QString name = QFileInfo(day->path).fileName();
    // Every failure restores the caption. Only Invalid, NoMemory and Failed also show a message;
    // OpenFailed, ReadFailed and Changed fail silently.
    switch (day->status) {
    case LoadedDay::Status::Ok:
        break;
    case LoadedDay::Status::Invalid:
    case LoadedDay::Status::OpenFailed:
    case LoadedDay::Status::ReadFailed:
    case LoadedDay::Status::NoMemory:
    case LoadedDay::Status::Failed:
    case LoadedDay::Status::Changed:
        // The plot keeps its previous drawing, and its caption.
        m_plot->view().caption = m_shownCaption;
        m_plot->update();
        if (day->status == LoadedDay::Status::Invalid)
            tell(m_services.prompter, m_services.language, kCaptionError,
                 fillIn(m_services.language.text(kCorrupt), {name}), PromptIcon::Warning);
        if (day->status == LoadedDay::Status::NoMemory || day->status == LoadedDay::Status::Failed)
            tell(m_services.prompter, m_services.language, kCaptionError,
                 fillIn(m_services.language.text(kLoadFailed),
                        {name, day->status == LoadedDay::Status::NoMemory
                                   ? m_services.language.text(kNotEnoughMemory)
                                   : QString::fromStdString(day->failure)}),
                 PromptIcon::Error);
        return;
    }
    // The records move into a new shared vector that the plot also holds. onAppended grows this
    // same vector, so the plot sees new records without another copy.
    m_records = std::make_shared<std::vector<_tagSTRUCT_DATA>>(std::move(day->records));
    m_shownPath = day->path;
    m_shownDate = day->date;
    m_plot->setRecords(m_records);
    m_plot->view().dayDate = day->date;
    // A day with no series chosen shows the last ones used, or the first
    // view's.
    if (m_series->chooseFirstView())
        savePrefs();
    FillEventHistory();
    RecomputeSeriesScale();
    m_plot->view().caption = fillIn(m_services.language.text(kPlotCaption), {name});
    // Kept so a later failed load can put this caption back.
    m_shownCaption = m_plot->view().caption;
    redrawPlot();
    // The message gives the count of records kept and the count of records ignored.
    if (day->ignored > 0)
        tell(m_services.prompter, m_services.language, kCaptionWarning,
             fillIn(m_services.language.text(kRecordsIgnored),
                    {name, QString::number(m_records->size()), QString::number(day->ignored)}),
             PromptIcon::Warning);
}

void CDataDlg::follow()
{
    // At most one read is outstanding: following waits while a full load or an earlier follow read
    // is pending, and needs a day on the plot.
    if (!m_records || m_shownPath.isEmpty() || m_loadingTicket != 0 || m_appendTicket != 0)
        return;
    // Asks only for records past those held; with 120 records the read starts at index 120.
    m_appendTicket = m_loader->loadAppended(m_shownPath, m_shownDate, m_records->size());
}

void CDataDlg::onAppended(const LoadedDay& day)
{
    // A result for a day no longer on the plot is dropped.
    if (day.path != m_shownPath || !m_records)
        return;
    // Following resumes once this full load has arrived, because m_loadingTicket now blocks
    // follow.
    if (day.status == LoadedDay::Status::Changed) {
        // Replaced or cut meanwhile: what the plot shows is read anew.
        m_loadingTicket = m_loader->load(m_shownPath);
        return;
    }
    // New records must start exactly where the held ones end. For example, with 120 held, a reply
    // starting at 118 is dropped and the next tick asks again.
    if (day.status != LoadedDay::Status::Ok || day.records.empty() ||
        day.first != m_records->size())
        return;
    const auto timeOf = [](const _tagSTRUCT_DATA& r) {
        // Seconds since midnight: 13:05:30 gives 46800 + 300 + 30 = 47130.
        return uint32_t(r.hour) * 3600u + uint32_t(r.minute) * 60u + r.second;
    };
    const size_t from = m_records->size();
    // Taken before the insert; the view uses it to tell whether it was showing the newest record.
    const uint32_t lastBefore = from > 0 ? timeOf(m_records->back()) : 0;
    m_records->insert(m_records->end(), day.records.begin(), day.records.end());

    // New onsets go to the end of the event history.
    const auto alarms = device_catalogue::alarmEntries();
    for (const EventItem& e : eventHistory(*m_records, from)) {
        const int row = m_eventTable->rowCount();
        m_eventTable->insertRow(row);
        QTableWidgetItem* item =
            database_window::cell(device_catalogue::namePart(m_services.language.GetString(
                                      unsigned(alarms[size_t(e.alarm)].m_nNameId))),
                                  Qt::AlignLeft);
        // The alarm index rides along in the name cell, as in FillEventHistory.
        item->setData(Qt::UserRole, e.alarm);
        m_eventTable->setItem(row, 0, item);
        m_eventTable->setItem(row, 1, database_window::cell(e.timeText(), Qt::AlignHCenter));
    }
    // Called before the view moves; either change needs a full redraw below.
    const bool rescaled = m_series->extendScale(from);
    // A window showing the newest record scrolls with the new ones.
    const bool moved = from > 0 && m_plot->view().follow(lastBefore, timeOf(m_records->back()));
    // A changed scale or window redraws everything; otherwise the plot is told from which index
    // the records are new.
    if (rescaled || moved) {
        redrawPlot();
        m_plot->update();
    } else {
        m_plot->recordsAppended(from);
    }
}

void CDataDlg::updateSpan()
{
    const PlotView& view = m_plot->view();
    std::optional<day_export::Span> span;
    // A span is only set when the view is narrower than the whole day. Floor and ceil widen it to
    // whole seconds: 3600.4 to 7199.2 becomes 3600 to 7200.
    if (view.viewStart() > plot::kDayStart || view.viewEnd() < plot::kDayEnd)
        span = day_export::Span{uint32_t(std::floor(view.viewStart())),
                                uint32_t(std::ceil(view.viewEnd()))};
    m_files->setVisibleSpan(m_shownPath, span);
}

void CDataDlg::FillEventHistory()
{
    // Clearing contents and rows together leaves an empty table even when the plot holds no day.
    m_eventTable->clearContents();
    m_eventTable->setRowCount(0);
    const auto& records = m_plot->records();
    if (!records)
        return;
    const auto events = eventHistory(*records);
    const auto alarms = device_catalogue::alarmEntries();
    // Rows are created up front, then filled in the order eventHistory gives.
    m_eventTable->setRowCount(int(events.size()));
    int row = 0;
    for (const EventItem& e : events) {
        const QString name = device_catalogue::namePart(
            m_services.language.GetString(unsigned(alarms[size_t(e.alarm)].m_nNameId)));
        QTableWidgetItem* item = database_window::cell(name, Qt::AlignLeft);
        item->setData(Qt::UserRole, e.alarm);
        m_eventTable->setItem(row, 0, item);
        m_eventTable->setItem(row, 1, database_window::cell(e.timeText(), Qt::AlignHCenter));
        ++row;
    }
}

void CDataDlg::RecomputeSeriesScale()
{
    m_series->RecomputeSeriesScale();
}

void CDataDlg::redrawPlot()
{
    // Background first, then series over it; the span follows because navigation calls this after
    // changing the view.
    m_plot->DrawBackground();
    m_plot->RedrawSeries();
    m_plot->update();
    updateSpan();
}

// --- recording ----------------------------------------------------------------

void CDataDlg::UpdateRecordButtons()
{
    m_record->UpdateRecordButtons();
}

void CDataDlg::OnSave()
{
    // An invalid interval stores nothing, and Save stays enabled.
    if (!m_record->checkInterval())
        return;
    // Disabled until something changes again. It is re-enabled below if the profile write fails,
    // so the operator can retry.
    m_record->setSaveEnabled(false);
    // The recorder's other options are kept; only colours, interval and auto-record are replaced.
    DatabaseOptions options = m_services.recorder.options();
    options.seriesColors = m_series->colors();
    options.interval = m_record->interval();
    options.autoRecord = m_record->autoRecord() ? 1 : 0;
    // The recorder takes the new options even when the profile cannot be written.
    m_services.recorder.setOptions(options);
    if (!database_options::save(m_services.profile, options)) {
        tell(m_services.prompter, m_services.language, kCaptionError,
             file_error::withReason(m_services.language.text(kSaveFailed),
                                    m_services.profile.lastWriteError(), m_services.language),
             PromptIcon::Warning);
        m_record->setSaveEnabled(true);
    }
}

// --- plot navigation ------------------------------------------------------------

void CDataDlg::OnPlotMode(int mode)
{
    m_plot->view().plotMode = PlotMode(mode);
    // Every mode change resets the cursor point to (100, 100) and drops any box-zoom selection.
    m_plot->view().cursorPoint = QPoint(100, 100);
    m_plot->view().selectionRect = QRect();
    m_plot->update();
}

void CDataDlg::OnWholeDay()
{
    m_plot->view().ShowWholeDay();
    redrawPlot();
}

void CDataDlg::OnBack()
{
    m_plot->view().ScrollBack();
    redrawPlot();
}

void CDataDlg::OnForward()
{
    m_plot->view().ScrollForward();
    redrawPlot();
}

void CDataDlg::OnEventDoubleClicked(int row)
{
    // The time is parsed from the time column's text; an unparsable row does nothing.
    const QTableWidgetItem* item = m_eventTable->item(row, 1);
    int h = 0, m = 0, s = 0;
    if (!item || !parseEventTime(item->text(), h, m, s))
        return;
    // Only a result of 0 from CenterOn redraws.
    if (m_plot->view().CenterOn(h, m, s) == 0)
        redrawPlot();
}
