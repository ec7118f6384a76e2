#include "database/gui/database_window_layout.h"

#include "database/gui/database_window_controls.h"

#include <QWidget>
#include <algorithm>

namespace database_window_layout {

using namespace database_window;

namespace {

// Each group box is listed before the controls it holds.
constexpr Place kPlaces[] = {
    // --- the plot's navigation (the plot fills its frame, see decorations) --
    {kZoom, 17, 246, 23, 21},
    {kBoxZoom, 49, 246, 23, 21},
    {kWholeDay, 81, 246, 23, 21},
    {kBack, 113, 246, 23, 21},
    {kForward, 145, 246, 23, 21},
    {kCursor, 177, 246, 23, 21},

    // --- day files ----------------------------------------------------------
    // The title stands above the buttons: a group box draws it inside its
    // top edge, where the buttons would cover its lower half.
    {kFileGroup, 7, 271, 205, 126}, // group: data base list
    {kCalendar, 12, 283, 92, 13},
    {kExport, 116, 283, 92, 13},
    {kFileList, 12, 297, 196, 84},
    {kRefresh, 12, 382, 58, 13},
    {kDelete, 82, 382, 58, 13},
    {kDeleteAll, 150, 382, 58, 13},

    // --- recording ------------------------------------------------------------
    {kRecord, 32, 404, 23, 21},
    {kPause, 98, 404, 23, 21},
    {kStop, 161, 404, 23, 21},
    {kAutoRecord, 519, 281, 69, 20},
    {kIntervalLabel, 523, 311, 68, 17},
    {kInterval, 532, 331, 54, 12},
    {kSave, 532, 345, 54, 33},

    // --- series -----------------------------------------------------------------
    {kSelectionLabel, 309, 243, 99, 8},
    {kMaxLabel, 465, 243, 20, 8},
    {kColorLabel, 493, 243, 21, 8},
    {kVisible1, 219, 257, 9, 10},
    {kSeriesList1, 229, 255, 228, 12},
    {kMaxEdit1, 460, 255, 31, 12},
    {kSwatch1, 494, 255, 17, 12},
    {kVisible1 + 1, 219, 271, 9, 10},
    {kSeriesList1 + 1, 229, 269, 228, 12},
    {kMaxEdit1 + 1, 460, 269, 31, 12},
    {kSwatch1 + 1, 494, 269, 17, 12},
    {kVisible1 + 2, 219, 285, 9, 10},
    {kSeriesList1 + 2, 229, 283, 228, 12},
    {kMaxEdit1 + 2, 460, 283, 31, 12},
    {kSwatch1 + 2, 494, 283, 17, 12},
    {kVisible1 + 3, 219, 299, 9, 10},
    {kSeriesList1 + 3, 229, 297, 228, 12},
    {kMaxEdit1 + 3, 460, 297, 31, 12},
    {kSwatch1 + 3, 494, 297, 17, 12},
    {kVisible1 + 4, 219, 313, 9, 10},
    {kSeriesList1 + 4, 229, 311, 228, 12},
    {kMaxEdit1 + 4, 460, 311, 31, 12},
    {kSwatch1 + 4, 494, 311, 17, 12},
    {kLineWidthLabel, 527, 243, 53, 8},
    {kLineWidth, 518, 256, 73, 17},

    // --- event history and closing --------------------------------------------
    {kEventGroup, 218, 328, 309, 99}, // group: event history
    {kEventList, 223, 341, 298, 82},
    {kClose, 537, 413, 49, 14},
};

constexpr Decoration kDecorations[] = {
    {Decoration::Kind::PlotFrame, 7, 7, 579, 233}, // the plot's sunken frame
    {Decoration::Kind::Frame, 7, 243, 205, 27},    // around the navigation buttons
    {Decoration::Kind::Frame, 7, 400, 205, 27},    // around the record buttons
    {Decoration::Kind::Separator, 518, 277, 73, 2}, {Decoration::Kind::Separator, 518, 307, 73, 2},
    {Decoration::Kind::Icon, 543, 383, 20, 20},
};

} // namespace

std::span<const Place> places()
{
    return kPlaces;
}

const Place* find(int id)
{
    const auto it = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                 [id](const Place& p) { return p.id == id; });
    return it == std::end(kPlaces) ? nullptr : &*it;
}

std::span<const Decoration> decorations()
{
    return kDecorations;
}

QRect Placer::rect(int id) const
{
    const Place* p = find(id);
    return p ? m_units.rect(p->x, p->y, p->width, p->height) : QRect();
}

void Placer::place(QWidget* widget, int id) const
{
    widget->setObjectName(controlName(id));
    widget->setGeometry(rect(id));
}

} // namespace database_window_layout
