#include "widgets/list_error_ctrl.h"

#include "foundation/text_ids.h"

#include "widgets/picture_catalog.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <utility>

// The rows as a table for the view: texts, alignment, and the alarm icon on
// the code of active rows.
class AlarmRowTableModel final : public QAbstractTableModel
{
public:
    explicit AlarmRowTableModel(QObject* parent) : QAbstractTableModel(parent)
    {
        for (int side : {16, 32, 48})
            m_icon.addPixmap(pictures::icon(pictures::kAlarmRow, QSize(16, 16), side / 16.0));
    }

    void setRows(const QList<AlarmRow>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    const QList<AlarmRow>& rows() const { return m_rows; }

    void setHeadings(const std::array<QString, CListErrorCtrl::ColumnCount>& headings)
    {
        m_headings = headings;
        emit headerDataChanged(Qt::Horizontal, 0, CListErrorCtrl::ColumnCount - 1);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : CListErrorCtrl::ColumnCount;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const AlarmRow& r = m_rows[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            switch (index.column()) {
            case CListErrorCtrl::CodeColumn:
                return r.codeText;
            case CListErrorCtrl::NameColumn:
                return r.name;
            case CListErrorCtrl::ValueColumn:
                return r.value;
            case CListErrorCtrl::TimeColumn:
                return r.time;
            case CListErrorCtrl::DateColumn:
                return r.date;
            }
            return {};
        case Qt::DecorationRole:
            if (index.column() == CListErrorCtrl::CodeColumn && r.active)
                return m_icon;
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(index.column()));
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= CListErrorCtrl::ColumnCount)
            return {};
        if (role == Qt::DisplayRole)
            return m_headings[size_t(section)];
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(alignment(section));
        return {};
    }

    static Qt::Alignment alignment(int column)
    {
        return (column == CListErrorCtrl::NameColumn ? Qt::AlignLeft : Qt::AlignHCenter) |
               Qt::AlignVCenter;
    }

private:
    QList<AlarmRow> m_rows;
    std::array<QString, CListErrorCtrl::ColumnCount> m_headings;
    QIcon m_icon;
};

CListErrorCtrl::CListErrorCtrl(QWidget* parent)
    : QTableView(parent), m_model(new AlarmRowTableModel(this))
{
    setModel(m_model);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(16, 16));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    // Once the operator drags a column, the widths are theirs.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_applyingWidths)
            m_widthsFollowSize = false;
    });
    // paintEvent covers the whole viewport with the tiled picture: nothing
    // to fill first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CListErrorCtrl::~CListErrorCtrl() = default;

std::array<int, CListErrorCtrl::ColumnCount> CListErrorCtrl::columnWidths(int clientWidth,
                                                                          int minCode, int minTime)
{
    const int w = std::max(clientWidth, 0);
    std::array<int, ColumnCount> widths{w * 10 / 100, w * 70 / 100, 0, w * 14 / 100, 0};
    // In a narrow list the code and the time would be cut: they take what
    // they need from the name, which can best afford it.
    for (auto [column, need] :
         {std::pair{int(CodeColumn), minCode}, std::pair{int(TimeColumn), minTime}}) {
        const int missing = std::min(need - widths[size_t(column)], widths[NameColumn]);
        if (missing > 0) {
            widths[size_t(column)] += missing;
            widths[NameColumn] -= missing;
        }
    }
    // The time is the last column shown: it takes what the percentages
    // leave, so no empty strip remains at the list's right edge.
    widths[TimeColumn] = std::max(widths[TimeColumn], w - widths[CodeColumn] - widths[NameColumn]);
    return widths;
}

void CListErrorCtrl::SetUpList(const CLanguage& language)
{
    m_model->setHeadings({language.text(text_id::kColumnCode), language.text(text_id::kColumnName),
                          language.text(text_id::kColumnValue), language.text(text_id::kColumnTime),
                          language.text(text_id::kColumnDate)});
    m_widthsFollowSize = true;
    applyColumnWidths();
    m_tile = pictures::bitmap(pictures::kListBackground, devicePixelRatioF());
    viewport()->update();
}

void CListErrorCtrl::applyColumnWidths()
{
    // The client width, known from the list's own size even before the
    // list is shown and its viewport laid out.
    const QScrollBar* bar = verticalScrollBar();
    const int client =
        contentsRect().width() - (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0);
    // Room for an icon and a two-digit code, and for "hh:mm:ss", with the
    // cell margins of the style.
    const QFontMetrics fm(font());
    const int margin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    const int minCode =
        iconSize().width() + fm.horizontalAdvance(QStringLiteral("00")) + margin + 4;
    const int minTime = fm.horizontalAdvance(QStringLiteral("00:00:00")) + margin;
    const auto widths = columnWidths(client, minCode, minTime);
    m_applyingWidths = true;
    for (int c = 0; c < ColumnCount; ++c)
        setColumnWidth(c, widths[size_t(c)]);
    m_applyingWidths = false;
}

void CListErrorCtrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (m_widthsFollowSize)
        applyColumnWidths();
}

void CListErrorCtrl::setRows(const QList<AlarmRow>& rows)
{
    m_model->setRows(rows);
    viewport()->update();
}

const QList<AlarmRow>& CListErrorCtrl::rows() const
{
    return m_model->rows();
}

void CListErrorCtrl::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(viewport());
        if (m_tile.isNull() || m_tile.devicePixelRatio() != devicePixelRatioF())
            m_tile = pictures::bitmap(pictures::kListBackground, devicePixelRatioF());
        // Anchored to the viewport, not to the rows, so it stays put while
        // the rows scroll.
        p.drawTiledPixmap(viewport()->rect(), m_tile);
    }
    QTableView::paintEvent(event);
}

void CListErrorCtrl::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the pixels of the rows together with the background;
    // paint everything again so the tiles stay aligned.
    viewport()->update();
}
