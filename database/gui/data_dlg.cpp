/*
 * Builds the database window from a plot, the day-file list, per-series choices, recording options
 * and the event history. The controls are laid out in dialog units on a fixed-size page inside a
 * scroll area. DayFileList reads the folder on the GUI thread. A chosen day is read by DayLoader
 * on its worker, and the result is posted back and taken only if its ticket equals
 * m_loadingTicket. Loaded records are shared with the plot, then the event history and series
 * scale are derived from them. View prefs are saved on every change (not while applyPrefs runs),
 * while colours, interval and auto-record go to the recorder only on Save.
 */
#include "database/gui/data_dlg.h"

#include "database/data_view_prefs.h"
#include "database/database_options.h"
#include "database/database_text.h"
#include "database/event_history.h"
#include "database/gui/data_pictures.h"
#include "database/gui/graph_mix.h"
#include "database/record_options.h"
#include "database/recorder.h"
#include "foundation/device_catalogue.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/profile_store.h"
#include "foundation/prompter.h"
#include "foundation/settings_record.h"
#include "widgets/color_rect.h"
#include "widgets/dialog_units.h"
#include "widgets/icon_button.h"
#include "widgets/state/color_chooser.h"
#include "widgets/widget_painting.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

using namespace database_text;

namespace {

// The template's size in dialog units.
constexpr int kDesignWidth = 594;
constexpr int kDesignHeight = 430;
// Maximum edits that differ from the day's maximum are drawn on orange.
constexpr uint32_t kHighlightColor = 0x002D78FF;

QColor color(uint32_t colorref)
{
    return widget_painting::fromColorRef(colorref);
}

// A swatch that tells its owner about a click.
class ClickableSwatch : public CColorRect
{
public:
    using CColorRect::CColorRect;
    // An empty onClick leaves clicks without effect.
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click fires only on a left-button release inside the swatch, so dragging off it
        // before releasing cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onClick)
            onClick();
    }
};

// A swatch reads as its colour.
void setSwatchColor(CColorRect* swatch, uint32_t colorref)
{
    swatch->SetColor(colorref);
    // The description is QColor::name(), the "#rrggbb" form, so assistive tools can read the
    // colour.
    swatch->setAccessibleDescription(color(colorref).name());
}

QTableWidget* reportList(QWidget* parent, const QStringList& headers, const QList<int>& widths,
                         const QList<Qt::Alignment>& alignments)
{
    // headers, widths and alignments must have the same length, because column c indexes all
    // three.
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < headers.size(); ++c) {
        t->setColumnWidth(c, widths[c]);
        t->horizontalHeaderItem(c)->setTextAlignment(alignments[c]);
    }
    t->verticalHeader()->hide();
    // Rows are one font line plus 4 pixels high.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setHighlightSections(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are selected, one at a time, and cells cannot be edited.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(true);
    t->setWordWrap(false);
    return t;
}

QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

// The dialog is created with no parent; the owner is used only as its transient parent in
// ShowWindow.
CDataDlg::CDataDlg(const DataDlgServices& services, QWidget* owner)
    : QDialog(nullptr), m_services(services), m_owner(owner),
      m_files(services.databaseDir, services.prompter, services.language)
{
    // The pictures are registered before the window icon and the button pictures are looked up.
    data_pictures::registerPictures();
    const CLanguage& lang = m_services.language;
    setObjectName(QStringLiteral("CDataDlg"));
    setWindowIcon(data_pictures::windowIcon());
    setWindowTitle(lang.text(kWindowTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color(m_services.settings.crBackground));
    pal.setColor(QPalette::WindowText, color(m_services.settings.crText));
    setPalette(pal);
    setAutoFillBackground(true);

    // Single shot: each start restarts the delay, so several record presses in a row lead to one
    // list refresh.
    m_listTimer = new QTimer(this);
    m_listTimer->setObjectName(QStringLiteral("listTimer%1").arg(kListTimerId));
    m_listTimer->setSingleShot(true);
    connect(m_listTimer, &QTimer::timeout, this, &CDataDlg::RefreshFileList);

    // The queued lambdas test this QPointer, because the window may be gone by the time a posted
    // call runs.
    QPointer<CDataDlg> self(this);
    // Only Done is passed, so the loader reads days with loadDayFile, and the window never uses
    // its list job.
    m_loader =
        std::make_unique<DayLoader>([self](uint64_t ticket, std::shared_ptr<const LoadedDay> day) {
            // Runs on the worker: the window takes the result on its own thread.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ticket, day = std::move(day)]() mutable {
                    if (self)
                        self->onLoaded(ticket, std::move(day));
                },
                Qt::QueuedConnection);
        });

    // The controls must exist before the lists are filled. applyPrefs runs after applyOptions, so
    // remembered colours override the recorder's.
    createControls();
    connectCommands();
    fillSeriesLists();
    applyOptions();
    applyPrefs();
    // Queued so the buttons change on the window's thread, whichever thread the recorder calls
    // from.
    m_services.recorder.setRecordButtonsListener([self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self)
                    self->UpdateRecordButtons();
            },
            Qt::QueuedConnection);
    });
    // The record buttons and the file list are filled before the first scale and drawing, which
    // work on no records yet.
    UpdateRecordButtons();
    RefreshFileList();
    RecomputeSeriesScale();
    redrawPlot();
}

CDataDlg::~CDataDlg()
{
    // Clears the listener so the recorder keeps no callback into this window.
    m_services.recorder.setRecordButtonsListener({});
    // The worker ends before the controls it reports to go away.
    m_loader.reset();
}

void CDataDlg::createControls()
{
    const CLanguage& lang = m_services.language;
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
    // The page keeps the design size converted through the dialog font, for example 594 by 430
    // dialog units.
    m_content->setFixedSize(units.x(kDesignWidth), units.y(kDesignHeight));
    m_content->setAutoFillBackground(true);
    m_scroll->setWidget(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // The window starts at the page size, so no scroll bars show at first.
    resize(m_content->size());

    QWidget* c = m_content;
    // id 0 leaves the widget without an object name; frames and separators use it.
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        if (id != 0)
            w->setObjectName(controlName(id));
        w->setGeometry(units.rect(x, y, width, height));
        return w;
    };
    auto frame = [&](int x, int y, int width, int height) {
        auto* f = new QFrame(c);
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        place(f, 0, x, y, width, height);
    };
    auto label = [&](int id, unsigned text, int x, int y, int width, int height,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
        auto* l = new QLabel(lang.text(text), c);
        l->setAlignment(alignment);
        // Only centred labels wrap.
        l->setWordWrap(alignment & Qt::AlignHCenter);
        place(l, id, x, y, width, height);
        return l;
    };
    auto pushButton = [&](int id, unsigned text, int x, int y, int width, int height) {
        auto* b = new QPushButton(lang.text(text), c);
        b->setAutoDefault(false);
        place(b, id, x, y, width, height);
        return b;
    };
    const uint32_t background = m_services.settings.crBackground;
    auto iconButton = [&](int id, unsigned name, int normal, int disabled, int x, int y) {
        auto* b = new CIconButton(c);
        b->SetBackgroundColor(background);
        // The normal and disabled pictures are both drawn at 24 by 24.
        b->SetIcons(normal, 24, 24, disabled, 24, 24);
        b->setAccessibleName(lang.text(name));
        b->setToolTip(lang.text(name));
        place(b, id, x, y, 23, 21);
        return b;
    };

    // The plot in a sunken frame.
    auto* plotFrame = new QFrame(c);
    plotFrame->setFrameShape(QFrame::Panel);
    plotFrame->setFrameShadow(QFrame::Sunken);
    plotFrame->setLineWidth(1);
    place(plotFrame, 0, 7, 7, 579, 233);
    m_plot = new CGraphMix(lang, c);
    m_plot->setObjectName(controlName(kPlot));
    // The plot sits one pixel (not one dialog unit) inside the frame on each side.
    m_plot->setGeometry(plotFrame->geometry().adjusted(1, 1, -1, -1));
    m_plot->setFont(dialogFont());
    m_plot->setAccessibleName(lang.text(kPlotName));
    m_plot->setMagnifierCursor(data_pictures::zoomCursor());

    frame(7, 243, 205, 27);
    using namespace data_pictures;
    // Buttons are 32 units apart. The order of nav fixes m_navButtons indices 0 to 5, which
    // connectCommands relies on.
    const int navX[] = {17, 49, 81, 113, 145, 177};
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
    // Navigation buttons use the same picture when disabled.
    for (int i = 0; i < 6; ++i)
        m_navButtons[size_t(i)] =
            iconButton(nav[i].id, nav[i].name, nav[i].picture, nav[i].picture, navX[i], 246);

    auto* fileGroup = new QGroupBox(lang.text(kFileListGroup), c);
    // The group ends at 397 units, so its height is 123.
    place(fileGroup, kFileGroup, 7, 274, 205, 397 - 274);
    m_calendar = pushButton(kCalendar, kTextCalendar, 12, 280, 92, 13);
    m_export = pushButton(kExport, kTextExport, 116, 280, 92, 13);
    // Export and Delete stay disabled until a row is selected (updateFileButtons).
    m_export->setEnabled(false);
    m_fileTable =
        reportList(c, {lang.text(kColumnFileName), lang.text(kColumnDate), lang.text(kColumnTime)},
                   {130, 70, 70}, {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter});
    m_fileTable->setAccessibleName(lang.text(kFileListGroup));
    m_fileTable->setContextMenuPolicy(Qt::CustomContextMenu);
    place(m_fileTable, kFileList, 12, 294, 196, 87);
    m_refresh = pushButton(kRefresh, kTextRefresh, 12, 382, 58, 13);
    m_delete = pushButton(kDelete, kTextDelete, 82, 382, 58, 13);
    m_delete->setEnabled(false);
    m_deleteAll = pushButton(kDeleteAll, kTextDeleteAll, 150, 382, 58, 13);

    frame(7, 400, 205, 27);
    m_recordButton = iconButton(kRecord, kButtonRecord, data_pictures::kRecord,
                                data_pictures::kRecordDisabled, 32, 404);
    m_pauseButton = iconButton(kPause, kButtonPause, data_pictures::kPause,
                               data_pictures::kPauseDisabled, 98, 404);
    m_stopButton = iconButton(kStop, kButtonStop, data_pictures::kStop,
                              data_pictures::kStopDisabled, 161, 404);

    label(kSelectionLabel, kSelectionData, 309, 243, 99, 8);
    label(kMaxLabel, kMax, 465, 243, 20, 8);
    label(kColorLabel, kColor, 493, 243, 21, 8);
    // Each series row sits 14 units below the previous one: k = 0 at y 255, k = 3 at y 297.
    for (int k = 0; k < kSeriesCount; ++k) {
        const int y = 255 + 14 * k;
        const QString number = QString::number(k + 1);
        auto* visible = new QCheckBox(c);
        visible->setAccessibleName(fillIn(lang.text(kSeriesVisible), {number}));
        // Control ids count up from kVisible1, kSeriesList1, kMaxEdit1 and kSwatch1 by series
        // number.
        place(visible, kVisible1 + k, 219, y + 2, 9, 10);
        m_visible[size_t(k)] = visible;
        auto* list = new QComboBox(c);
        list->setAccessibleName(fillIn(lang.text(kSeriesChoice), {number}));
        list->setMaxVisibleItems(15);
        place(list, kSeriesList1 + k, 229, y, 228, 12);
        m_seriesLists[size_t(k)] = list;
        auto* edit = new QLineEdit(c);
        edit->setAlignment(Qt::AlignCenter);
        // transferScale enables the edit once its series has a selection and is visible.
        edit->setEnabled(false);
        edit->setAccessibleName(fillIn(lang.text(kSeriesMax), {number}));
        place(edit, kMaxEdit1 + k, 460, y, 31, 12);
        m_maxEdits[size_t(k)] = edit;
        auto* swatch = new ClickableSwatch(c);
        swatch->setAccessibleName(fillIn(lang.text(kSeriesColor), {number}));
        // k is captured by value, so each swatch reports its own series.
        swatch->onClick = [this, k] { OnSwatchClicked(k); };
        place(swatch, kSwatch1 + k, 494, y, 17, 12);
        m_swatches[size_t(k)] = swatch;
    }
    label(kLineWidthLabel, kTextLineWidth, 527, 243, 53, 8);
    m_lineWidth = new QSlider(Qt::Horizontal, c);
    // The line width runs from 1 to 5 pixels, one per page step.
    m_lineWidth->setRange(1, 5);
    m_lineWidth->setValue(1);
    m_lineWidth->setPageStep(1);
    m_lineWidth->setTickPosition(QSlider::TicksBelow);
    m_lineWidth->setAccessibleName(lang.text(kTextLineWidth));
    place(m_lineWidth, kLineWidth, 518, 256, 73, 17);
    auto separator = [&](int y) {
        auto* line = new QFrame(c);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        place(line, 0, 518, y, 73, 2);
    };
    separator(277);
    separator(307);
    m_autoRecord = new QCheckBox(c);
    place(m_autoRecord, kAutoRecord, 519, 281, 69, 20);
    m_autoRecord->setAccessibleName(lang.text(kTextAutoRecord));
    // The check box is multi-line in its narrow column: a text too wide for
    // one line breaks at the space nearest its middle.
    QString autoText = lang.text(kTextAutoRecord);
    // The room for text is the box width less 24 pixels.
    const int room = m_autoRecord->width() - 24;
    if (m_autoRecord->fontMetrics().horizontalAdvance(autoText) > room) {
        // Picks the space nearest the middle. For "Auto record" (11 chars, middle 5) the space at
        // 4 is 1 away and becomes the break. A tie keeps the earlier space, since only a strictly
        // nearer space replaces it.
        int best = -1;
        for (int i = 0; i < autoText.size(); ++i)
            if (autoText[i] == u' ' &&
                (best < 0 || qAbs(i - autoText.size() / 2) < qAbs(best - autoText.size() / 2)))
                best = i;
        // A text with no space stays on one line.
        if (best >= 0)
            autoText[best] = u'\n';
    }
    m_autoRecord->setText(autoText);
    auto* intervalLabel =
        label(kIntervalLabel, kTextInterval, 523, 311, 68, 17, Qt::AlignHCenter | Qt::AlignTop);
    intervalLabel->setWordWrap(true);
    m_intervalEdit = new QLineEdit(c);
    m_intervalEdit->setAlignment(Qt::AlignCenter);
    m_intervalEdit->setAccessibleName(lang.text(kTextInterval));
    place(m_intervalEdit, kInterval, 532, 331, 54, 12);
    m_save = pushButton(kSave, kTextSave, 532, 345, 54, 33);
    m_save->setEnabled(false);
    auto* icon = new QLabel(c);
    place(icon, 0, 543, 383, 20, 20);
    icon->setPixmap(data_pictures::windowIcon().pixmap(icon->size()));
    icon->setAlignment(Qt::AlignCenter);

    auto* eventGroup = new QGroupBox(lang.text(kEventHistory), c);
    place(eventGroup, kEventGroup, 218, 328, 309, 99);
    m_eventTable = reportList(c, {lang.text(kColumnEventName), lang.text(kColumnEventTime)},
                              {360, 60}, {Qt::AlignLeft, Qt::AlignHCenter});
    m_eventTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_eventTable->setAccessibleName(lang.text(kEventHistory));
    place(m_eventTable, kEventList, 223, 341, 298, 82);
    // The time column stays in sight: the name column takes what is left.
    m_eventTable->setColumnWidth(0, m_eventTable->width() - 60 - 22);
    m_close = pushButton(kClose, kTextClose, 537, 413, 49, 14);
    // The group boxes go behind the controls placed on them.
    fileGroup->lower();
    eventGroup->lower();
}

void CDataDlg::connectCommands()
{
    // textEdited and clicked come only from the user, so setText and setChecked in the handlers do
    // not fire them again.
    for (int k = 0; k < kSeriesCount; ++k) {
        connect(m_seriesLists[size_t(k)], &QComboBox::currentIndexChanged, this,
                [this, k] { OnSeriesChanged(k); });
        connect(m_visible[size_t(k)], &QCheckBox::clicked, this,
                [this, k] { OnVisibleClicked(k); });
        connect(m_maxEdits[size_t(k)], &QLineEdit::textEdited, this, [this, k] { OnMaxEdited(k); });
    }
    connect(m_lineWidth, &QSlider::valueChanged, this, &CDataDlg::OnLineWidth);
    connect(m_intervalEdit, &QLineEdit::textEdited, this, &CDataDlg::OnIntervalEdited);
    connect(m_autoRecord, &QCheckBox::clicked, this, &CDataDlg::OnAutoRecord);
    connect(m_save, &QPushButton::clicked, this, &CDataDlg::OnSave);
    connect(m_recordButton, &CIconButton::clicked, this, &CDataDlg::OnRecord);
    connect(m_pauseButton, &CIconButton::clicked, this, &CDataDlg::OnPause);
    connect(m_stopButton, &CIconButton::clicked, this, &CDataDlg::OnStop);
    connect(m_navButtons[0], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::Zoom)); });
    connect(m_navButtons[1], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::BoxZoom)); });
    connect(m_navButtons[2], &CIconButton::clicked, this, &CDataDlg::OnWholeDay);
    connect(m_navButtons[3], &CIconButton::clicked, this, &CDataDlg::OnBack);
    connect(m_navButtons[4], &CIconButton::clicked, this, &CDataDlg::OnForward);
    connect(m_navButtons[5], &CIconButton::clicked, this,
            [this] { OnPlotMode(int(PlotMode::Cursor)); });
    // Selection changes enable or disable Export and Delete.
    connect(m_fileTable, &QTableWidget::itemSelectionChanged, this, &CDataDlg::updateFileButtons);
    // A double-click loads whatever row is selected when it arrives.
    connect(m_fileTable, &QTableWidget::cellDoubleClicked, this, [this] { LoadDayFile(); });
    connect(m_fileTable, &QTableWidget::customContextMenuRequested, this,
            &CDataDlg::OnFileContextMenu);
    connect(m_eventTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OnEventDoubleClicked(row); });
    connect(m_refresh, &QPushButton::clicked, this, &CDataDlg::RefreshFileList);
    connect(m_delete, &QPushButton::clicked, this, &CDataDlg::OnDelete);
    connect(m_deleteAll, &QPushButton::clicked, this, &CDataDlg::OnDeleteAll);
    connect(m_export, &QPushButton::clicked, this, &CDataDlg::OnExport);
    connect(m_calendar, &QPushButton::clicked, this, &CDataDlg::OnCalendar);
    // Close hides the window, as closeEvent does.
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
}

void CDataDlg::fillSeriesLists()
{
    const CLanguage& lang = m_services.language;
    // Item 0 is the "no series" entry, so combo index = catalogue position + 1, and selection -1
    // means none.
    QStringList items{lang.text(kNoSeries)};
    for (const CListDeviceMeasure& m : device_catalogue::measureEntries()) {
        const char16_t* text = lang.GetString(unsigned(m.m_nNameId));
        const QString name = device_catalogue::namePart(text);
        // The unit part is cut to 127 characters.
        const QString unit = device_catalogue::unitPart(text).left(127);
        items << (unit.isEmpty() ? name : name + QStringLiteral(", ") + unit);
    }
    for (QComboBox* list : m_seriesLists) {
        // Blocked so that filling and resetting do not run OnSeriesChanged, which would tick the
        // series and save prefs.
        const QSignalBlocker block(list);
        list->addItems(items);
        list->setCurrentIndex(0);
    }
}

void CDataDlg::applyOptions()
{
    const DatabaseOptions options = m_services.recorder.options();
    for (int k = 0; k < kSeriesCount; ++k) {
        setSwatchColor(m_swatches[size_t(k)], options.seriesColors[size_t(k)]);
        m_plot->view().seriesColor[size_t(k)] = options.seriesColors[size_t(k)];
    }
    // An interval out of range in the options is shown clamped to record_options' limits.
    m_interval =
        std::clamp(options.interval, record_options::kMinInterval, record_options::kMaxInterval);
    m_intervalEdit->setText(QString::number(m_interval));
    // Only the value 1 ticks the box.
    m_autoRecord->setChecked(options.autoRecord == 1);
}

void CDataDlg::applyPrefs()
{
    // Without saved prefs, the colours from the options and the defaults stay.
    const auto prefs = data_view_prefs::load(m_services.profile);
    if (!prefs)
        return;
    // setValue on the slider emits valueChanged, which runs OnLineWidth and savePrefs; m_applying
    // makes that save return at once.
    m_applying = true;
    for (int k = 0; k < kSeriesCount; ++k) {
        const QSignalBlocker block(m_seriesLists[size_t(k)]);
        // A stored selection of -1 selects item 0, no series.
        m_seriesLists[size_t(k)]->setCurrentIndex(prefs->selection[size_t(k)] + 1);
        m_visible[size_t(k)]->setChecked(prefs->visible[size_t(k)]);
        m_plot->view().seriesVisible[size_t(k)] = prefs->visible[size_t(k)];
        setSwatchColor(m_swatches[size_t(k)], prefs->colors[size_t(k)]);
        m_plot->view().seriesColor[size_t(k)] = prefs->colors[size_t(k)];
    }
    m_lineWidth->setValue(prefs->lineWidth);
    m_plot->view().lineWidth = prefs->lineWidth;
    m_applying = false;
}

void CDataDlg::savePrefs()
{
    if (m_applying)
        return;
    DataViewPrefs prefs;
    for (int k = 0; k < kSeriesCount; ++k) {
        // Index 0 is stored as -1.
        prefs.selection[size_t(k)] = m_seriesLists[size_t(k)]->currentIndex() - 1;
        prefs.visible[size_t(k)] = m_visible[size_t(k)]->isChecked();
        prefs.colors[size_t(k)] = m_swatches[size_t(k)]->color();
    }
    prefs.lineWidth = m_lineWidth->value();
    // A profile that cannot be written only costs the remembered view.
    data_view_prefs::save(m_services.profile, prefs);
}

void CDataDlg::ShowWindow()
{
    // A modal owner blocks every window that is not its own: the database
    // window is made one of its windows without becoming its child.
    if (m_owner && m_owner->windowHandle()) {
        // winId() creates the native window, so windowHandle() exists before the transient parent
        // is set.
        winId();
        if (windowHandle() && windowHandle()->transientParent() != m_owner->windowHandle())
            windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    // A window already shown is restored from minimized and brought forward.
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    }
    // The buttons may have changed while the window was hidden.
    UpdateRecordButtons();
    show();
    raise();
    activateWindow();
}

void CDataDlg::closeEvent(QCloseEvent* event)
{
    // The window lives as long as the main window: closing only hides it.
    event->ignore();
    hide();
}

void CDataDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape do nothing here.
    if (!swallowEnterAndEscape(event))
        QWidget::keyPressEvent(event);
}

// --- day files --------------------------------------------------------------

void CDataDlg::RefreshFileList()
{
    // A delayed refresh still pending is dropped, since this one reads the folder now.
    m_listTimer->stop();
    // Synchronous; it may ask the operator about files that fail the check.
    m_files.refresh();
    fillFileTable();
}

void CDataDlg::fillFileTable()
{
    // The selection is cleared because row numbers can mean other files after a refresh.
    // updateFileButtons then disables Export and Delete.
    m_fileTable->clearContents();
    m_fileTable->setRowCount(int(m_files.entries().size()));
    int row = 0;
    for (const DayFileEntry& e : m_files.entries()) {
        m_fileTable->setItem(row, 0, cell(e.name, Qt::AlignLeft));
        m_fileTable->setItem(row, 1, cell(e.dateText(), Qt::AlignHCenter));
        m_fileTable->setItem(row, 2, cell(e.timeText(), Qt::AlignHCenter));
        ++row;
    }
    m_fileTable->clearSelection();
    updateFileButtons();
}

int CDataDlg::selectedFile() const
{
    const auto rows = m_fileTable->selectionModel()->selectedRows();
    // Single selection, so the first selected row is the only one; -1 when none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CDataDlg::updateFileButtons()
{
    const bool selected = selectedFile() >= 0;
    m_export->setEnabled(selected);
    m_delete->setEnabled(selected);
}

void CDataDlg::OnDelete()
{
    const int index = selectedFile();
    // The table is refilled only when the entry really left the list.
    if (index >= 0 && m_files.deleteEntry(index))
        fillFileTable();
}

void CDataDlg::OnDeleteAll()
{
    // The table is refilled whatever the count, since some files may have gone and others stayed.
    m_files.deleteAll();
    fillFileTable();
}

void CDataDlg::OnExport()
{
    const int index = selectedFile();
    // Only the path is sent; the export is done by whoever handles exportRequested.
    if (index >= 0)
        emit exportRequested(m_files.pathOf(index));
}

void CDataDlg::OnFileContextMenu(const QPoint& pos)
{
    const QModelIndex at = m_fileTable->indexAt(pos);
    // The menu opens only over the row that is already selected, so its commands act on that row.
    if (!at.isValid() || selectedFile() != at.row())
        return;
    const CLanguage& lang = m_services.language;
    QMenu menu(this);
    QAction* refresh = menu.addAction(lang.text(kMenuRefresh));
    QAction* remove = menu.addAction(lang.text(kMenuDelete));
    menu.addSeparator();
    QAction* exportData = menu.addAction(lang.text(kMenuExport));
    QAction* chosen = menu.exec(m_fileTable->viewport()->mapToGlobal(pos));
    if (chosen == refresh)
        RefreshFileList();
    else if (chosen == remove)
        OnDelete();
    else if (chosen == exportData)
        OnExport();
}

void CDataDlg::OnCalendar()
{
    const CLanguage& lang = m_services.language;
    QDialog box(this);
    // The button text's "..." is removed for the caption.
    box.setWindowTitle(lang.text(kTextCalendar).remove(QStringLiteral("...")));
    auto* calendar = new QCalendarWidget(&box);
    calendar->setObjectName(QStringLiteral("calendar"));
    // The calendar's locale follows the program language: Russian for language 0, English for any
    // other.
    calendar->setLocale(QLocale(lang.language() == 0 ? QLocale::Russian : QLocale::English));
    calendar->setGridVisible(true);
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setBackground(color(0x00B4E6B4));
    QDate newest;
    // Each tuple is year, month, day; a combination that is no date is skipped.
    for (const auto& [y, m, d] : m_files.datesWithFiles()) {
        const QDate date(y, m, d);
        if (!date.isValid())
            continue;
        calendar->setDateTextFormat(date, marked);
        // newest starts invalid and ends as the latest marked date, which the calendar then
        // selects.
        newest = std::max(newest, date);
    }
    if (newest.isValid())
        calendar->setSelectedDate(newest);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(calendar);
    // Activating a date (double-click or Enter) accepts; closing the box rejects and nothing is
    // loaded.
    connect(calendar, &QCalendarWidget::activated, &box, &QDialog::accept);
    if (box.exec() != QDialog::Accepted)
        return;
    const QDate date = calendar->selectedDate();
    // DayDate takes day, month and year in that order.
    const int index =
        m_files.indexOfDate({uint16_t(date.day()), uint16_t(date.month()), uint16_t(date.year())});
    if (index < 0) {
        showMessage(
            kCaptionWarning,
            fillIn(lang.text(kNoFileThatDay), {date.toString(QStringLiteral("dd.MM.yyyy"))}),
            int(PromptIcon::Information));
        return;
    }
    // LoadDayFile reads the selection, so the row is selected first.
    m_fileTable->selectRow(index);
    LoadDayFile();
}

// --- loading ----------------------------------------------------------------

bool CDataDlg::LoadDayFile()
{
    const int index = selectedFile();
    if (index < 0)
        return false;
    // The title goes back to the plain window title while a new day is loading.
    setWindowTitle(m_services.language.text(kWindowTitle));
    const QString name = m_files.entries()[size_t(index)].name;
    // The new ticket makes any earlier load still running be ignored in onLoaded. On 0 the worker
    // did not start and the plot stays unchanged.
    m_loadingTicket = m_loader->load(m_files.pathOf(index));
    if (m_loadingTicket == 0)
        return false;
    // The plot keeps its drawing while the file is read; the caption says
    // what is coming.
    m_plot->view().caption = fillIn(m_services.language.text(kLoading), {name});
    m_plot->update();
    return true;
}

void CDataDlg::onLoaded(uint64_t ticket, std::shared_ptr<const LoadedDay> day)
{
    // An older request finishing after a newer one is not shown.
    if (ticket != m_loadingTicket)
        return;
    // Zeroed so nothing else is accepted until the next request.
    m_loadingTicket = 0;
    const QString name = QFileInfo(day->path).fileName();
    switch (day->status) {
    case LoadedDay::Status::Ok:
        break;
    case LoadedDay::Status::Invalid:
    case LoadedDay::Status::OpenFailed:
    case LoadedDay::Status::ReadFailed:
        // The plot keeps its previous drawing, and its caption.
        m_plot->view().caption = m_shownCaption;
        m_plot->update();
        if (day->status == LoadedDay::Status::Invalid)
            showMessage(kCaptionError, fillIn(m_services.language.text(kCorrupt), {name}),
                        int(PromptIcon::Warning));
        return;
    }
    // Aliasing shared_ptr: it points at day->records but shares ownership of the whole LoadedDay,
    // so the records stay alive without a copy as long as the window or plot holds them.
    m_records = std::shared_ptr<const std::vector<_tagSTRUCT_DATA>>(day, &day->records);
    m_plot->setRecords(m_records);
    // The event history and scale are built from the new records before the caption is set and the
    // plot redrawn.
    FillEventHistory();
    RecomputeSeriesScale();
    m_plot->view().caption = fillIn(m_services.language.text(kPlotCaption), {name});
    // Kept so a later failed load can restore this caption.
    m_shownCaption = m_plot->view().caption;
    redrawPlot();
}

void CDataDlg::FillEventHistory()
{
    m_eventTable->clearContents();
    m_eventTable->setRowCount(0);
    if (!m_records)
        return;
    // The whole day, from record 0.
    const auto events = eventHistory(*m_records);
    const auto alarms = device_catalogue::alarmEntries();
    m_eventTable->setRowCount(int(events.size()));
    int row = 0;
    for (const EventItem& e : events) {
        const QString name = device_catalogue::namePart(
            m_services.language.GetString(unsigned(alarms[size_t(e.alarm)].m_nNameId)));
        QTableWidgetItem* item = cell(name, Qt::AlignLeft);
        // The alarm position is stored in the item's user data.
        item->setData(Qt::UserRole, e.alarm);
        m_eventTable->setItem(row, 0, item);
        m_eventTable->setItem(row, 1, cell(e.timeText(), Qt::AlignHCenter));
        ++row;
    }
}

// --- series -----------------------------------------------------------------

void CDataDlg::RecomputeSeriesScale()
{
    // The selection comes from the combo boxes: index - 1, with -1 for none.
    for (int k = 0; k < kSeriesCount; ++k)
        m_scale.selection[size_t(k)] = m_seriesLists[size_t(k)]->currentIndex() - 1;
    // With no day loaded, the scale is computed over no records.
    m_scale.recompute(m_records ? *m_records : std::vector<_tagSTRUCT_DATA>{});
    transferScale();
}

void CDataDlg::transferScale()
{
    PlotView& view = m_plot->view();
    view.seriesMax = m_scale.plotMax();
    view.seriesMin = m_scale.plotMin();
    view.seriesDivisor = m_scale.plotDivisor();
    std::array<int, plot::kSeriesCount> selections{};
    for (int k = 0; k < kSeriesCount; ++k) {
        selections[size_t(k)] = m_scale.selection[size_t(k)];
        QLineEdit* edit = m_maxEdits[size_t(k)];
        edit->setText(record_options::maximumText(m_scale.maxEdit()[size_t(k)]));
        // An edit is enabled only for a chosen and visible series.
        edit->setEnabled(m_scale.selection[size_t(k)] >= 0 && m_visible[size_t(k)]->isChecked());
        QPalette pal = edit->palette();
        // A changed maximum is drawn on the highlight colour. An unchanged one goes back to the
        // application's palette for line edits, dropping any earlier highlight.
        if (m_scale.changed(k))
            pal.setColor(QPalette::Base, color(kHighlightColor));
        else
            pal = QApplication::palette(edit);
        edit->setPalette(pal);
        // The "highlighted" property mirrors the colour, so it can be queried without reading the
        // palette.
        edit->setProperty("highlighted", m_scale.changed(k));
    }
    m_plot->setSelections(selections);
}

void CDataDlg::redrawPlot()
{
    // The background is drawn before the series, then a repaint is asked for.
    m_plot->DrawBackground();
    m_plot->RedrawSeries();
    m_plot->update();
}

void CDataDlg::OnSeriesChanged(int k)
{
    // Choosing a series ticks it visible, so the choice is seen at once.
    m_visible[size_t(k)]->setChecked(true);
    m_plot->view().seriesVisible[size_t(k)] = true;
    RecomputeSeriesScale();
    redrawPlot();
    savePrefs();
}

void CDataDlg::OnVisibleClicked(int k)
{
    const bool visible = m_visible[size_t(k)]->isChecked();
    m_plot->view().seriesVisible[size_t(k)] = visible;
    m_plot->update();
    // currentIndex() > 0 is the same test as selection >= 0 in transferScale.
    m_maxEdits[size_t(k)]->setEnabled(visible && m_seriesLists[size_t(k)]->currentIndex() > 0);
    savePrefs();
}

void CDataDlg::OnMaxEdited(int k)
{
    QLineEdit* edit = m_maxEdits[size_t(k)];
    // An emptied edit is read as 0.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    std::array<float, kSeriesCount> edits{};
    for (int j = 0; j < kSeriesCount; ++j) {
        // Every edit is parsed, not only k. The first that is no number is reset to its scale
        // value, and nothing is applied.
        const auto value = record_options::parseMaximum(m_maxEdits[size_t(j)]->text());
        if (!value) {
            // The values stay as they were.
            showMessage(kCaptionWarning, m_services.language.text(kNotNumber),
                        int(PromptIcon::Warning));
            m_maxEdits[size_t(j)]->setText(
                record_options::maximumText(m_scale.maxEdit()[size_t(j)]));
            return;
        }
        edits[size_t(j)] = *value;
    }
    // The series are redrawn only when applyMaxEdits reports a change to the plot maxima.
    if (m_scale.applyMaxEdits(k, edits)) {
        m_plot->view().seriesMax = m_scale.plotMax();
        m_plot->RedrawSeries();
        m_plot->update();
    }
    // Starts from the application palette, so a highlight is removed once the value is back.
    QPalette pal = QApplication::palette(edit);
    if (m_scale.changed(k))
        pal.setColor(QPalette::Base, color(kHighlightColor));
    edit->setPalette(pal);
    edit->setProperty("highlighted", m_scale.changed(k));
}

void CDataDlg::OnSwatchClicked(int k)
{
    CColorRect* swatch = m_swatches[size_t(k)];
    // setSwatchColor runs again so the accessible description follows the chosen colour.
    swatch->PickColor(m_services.colors);
    setSwatchColor(swatch, swatch->color());
    m_plot->view().seriesColor[size_t(k)] = swatch->color();
    // Colours belong to the recorder options too, so Save is enabled, while the view prefs are
    // saved at once.
    m_save->setEnabled(true);
    m_plot->RedrawSeries();
    m_plot->update();
    savePrefs();
}

void CDataDlg::OnLineWidth(int width)
{
    m_plot->view().lineWidth = width;
    m_plot->RedrawSeries();
    m_plot->update();
    savePrefs();
}

// --- recording options --------------------------------------------------------

void CDataDlg::OnIntervalEdited(const QString& text)
{
    // An emptied edit is being retyped: nothing to take yet.
    if (text.trimmed().isEmpty())
        return;
    // An edit that is not a valid interval is reset to the last accepted value.
    const auto value = record_options::parseInterval(text);
    if (!value) {
        showMessage(kCaptionWarning, m_services.language.text(kNotUnsigned),
                    int(PromptIcon::Warning));
        m_intervalEdit->setText(QString::number(m_interval));
        return;
    }
    m_interval = *value;
    // The edit is rewritten only when its text differs from the accepted number, so m_interval and
    // the edit agree.
    const QString shown = QString::number(m_interval);
    if (text != shown)
        m_intervalEdit->setText(shown);
    m_save->setEnabled(true);
}

void CDataDlg::OnAutoRecord()
{
    m_save->setEnabled(true);
}

void CDataDlg::OnSave()
{
    // Disabled first; it is enabled again only when the profile cannot be written, so Save can be
    // retried.
    m_save->setEnabled(false);
    DatabaseOptions options = m_services.recorder.options();
    for (int k = 0; k < kSeriesCount; ++k)
        options.seriesColors[size_t(k)] = m_swatches[size_t(k)]->color();
    options.interval = m_interval;
    options.autoRecord = m_autoRecord->isChecked() ? 1 : 0;
    // The recorder takes the options even when writing the profile fails.
    m_services.recorder.setOptions(options);
    if (!database_options::save(m_services.profile, options)) {
        showMessage(kCaptionError,
                    file_error::withReason(m_services.language.text(kSaveFailed),
                                           m_services.profile.lastWriteError(),
                                           m_services.language),
                    int(PromptIcon::Warning));
        m_save->setEnabled(true);
    }
}

// --- record buttons -----------------------------------------------------------

void CDataDlg::UpdateRecordButtons()
{
    // recordControl is loaded atomically, and the three buttons follow from that one value.
    const RecordButtons b = recordButtonsFor(m_services.recorder.recordControl.load());
    m_recordButton->setEnabled(b.record);
    m_pauseButton->setEnabled(b.pause);
    m_stopButton->setEnabled(b.stop);
}

void CDataDlg::OnRecord()
{
    m_services.recorder.pressRecord();
    UpdateRecordButtons();
    // After Record the list waits kRecordListDelayMs; Pause and Stop wait kListDelayMs.
    m_listTimer->start(kRecordListDelayMs);
}

void CDataDlg::OnPause()
{
    m_services.recorder.pressPause();
    UpdateRecordButtons();
    m_listTimer->start(kListDelayMs);
}

void CDataDlg::OnStop()
{
    m_services.recorder.pressStop();
    UpdateRecordButtons();
    m_listTimer->start(kListDelayMs);
}

// --- plot navigation ------------------------------------------------------------

void CDataDlg::OnPlotMode(int mode)
{
    m_plot->view().plotMode = PlotMode(mode);
    // Switching mode resets the cursor to (100, 100) and drops any box selection.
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
    // Column 1 holds the time text that FillEventHistory wrote.
    const QTableWidgetItem* item = m_eventTable->item(row, 1);
    int h = 0, m = 0, s = 0;
    if (!item || !parseEventTime(item->text(), h, m, s))
        return;
    // The plot is redrawn only when CenterOn returns 0.
    if (m_plot->view().CenterOn(h, m, s) == 0)
        redrawPlot();
}

void CDataDlg::showMessage(unsigned captionId, const QString& text, int icon)
{
    PromptRequest r;
    r.caption = m_services.language.text(captionId);
    r.text = text;
    r.icon = PromptIcon(icon);
    // Every message of the window goes through the shared prompter.
    m_services.prompter.ask(r);
}
