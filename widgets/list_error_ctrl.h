#pragma once
// CListErrorCtrl: the view of the alarm list. A report list with grid lines
// and full-row selection over a tiled background picture. Columns: code
// (10 % of the width), name (70 %), value (hidden until the operator
// widens it), time (14 %) and date (hidden). Rows of active alarms carry the
// alarm icon in the code column.
//
// The rows, their order and their texts are the alarm list model's; this
// control only shows what setRows() hands it.

#include "foundation/language.h"
#include "station/alarm_row.h"

#include <QList>
#include <QPixmap>
#include <QTableView>
#include <array>

class AlarmRowTableModel;

class CListErrorCtrl : public QTableView
{
    Q_OBJECT
public:
    enum Column { CodeColumn = 0, NameColumn, ValueColumn, TimeColumn, DateColumn, ColumnCount };

    explicit CListErrorCtrl(QWidget* parent = nullptr);
    ~CListErrorCtrl() override;

    // Column headings from the string table (ids 246 to 250) and column
    // widths in percent of the list's width. Until the operator drags a
    // column, the widths follow the list when it is resized (so a list set
    // up before its window was laid out still gets them right).
    void SetUpList(const CLanguage& language);
    // The rows to show, top first.
    void setRows(const QList<AlarmRow>& rows);
    const QList<AlarmRow>& rows() const;

    // Column widths for a client area `clientWidth` pixels wide: 10, 70, 0,
    // 14 and 0 percent. When the code or the time column would be narrower
    // than `minCode` or `minTime`, it is widened at the expense of the name.
    // The time column, the last one shown, then takes what is left.
    static std::array<int, ColumnCount> columnWidths(int clientWidth, int minCode = 0,
                                                     int minTime = 0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void applyColumnWidths();

    AlarmRowTableModel* m_model;
    QPixmap m_tile;
    bool m_widthsFollowSize = false; // set up, and no column dragged yet
    bool m_applyingWidths = false;
};
