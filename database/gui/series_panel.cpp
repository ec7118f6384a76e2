/*
 * Builds the series panel and keeps the plot's PlotView, selections and layers in step with it.
 * Each series gets a visibility box, a measurement list, a maximum field and a colour swatch, and
 * one slider sets the line width. A changed list recomputes the scale from the plot's records
 * through m_scale and transferScale, then redraws background and series. Visibility redraws only
 * the background; maximum edits, colours and line width redraw what they affect. prefs and
 * applyPrefs move the whole state to and from DataViewPrefs, and m_lastUsed keeps the last
 * non-empty selection for chooseFirstView.
 */
#include "database/gui/series_panel.h"

#include "database/database_text.h"
#include "database/gui/database_window_controls.h"
#include "database/gui/database_window_layout.h"
#include "database/gui/database_window_parts.h"
#include "database/gui/plot_widget.h"
#include "database/record_options.h"
#include "foundation/device_catalogue.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "widgets/color_rect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <algorithm>
#include <functional>

using namespace database_text;
using namespace database_window;

namespace {

// A swatch that tells its owner about a click.
class ClickableSwatch : public CColorRect
{
public:
    using CColorRect::CColorRect;
    // Left empty, a click does nothing.
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must fall inside the swatch, so dragging off it before letting go cancels
        // the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onClick)
            onClick();
    }
};

// A swatch reads as its colour.
void setSwatchColor(CColorRect* swatch, uint32_t colorref)
{
    swatch->SetColor(colorref);
    // The accessible description carries the colour's name, so a screen reader can announce the
    // colour.
    swatch->setAccessibleDescription(color(colorref).name());
}

} // namespace

SeriesPanel::SeriesPanel(const CLanguage& language, Prompter& prompter, ColorChooser& colors,
                         CGraphMix& plot, const database_window_layout::Placer& placer,
                         QObject* parent)
    : QObject(parent), m_language(language), m_prompter(prompter), m_colors(colors), m_plot(plot)
{
    QWidget* c = placer.content();
    // Labels are placed but not kept; only the series controls are held in member arrays.
    auto label = [&](int id, unsigned text) {
        auto* l = new QLabel(language.text(text), c);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placer.put(l, id);
    };
    label(kSelectionLabel, kSelectionData);
    label(kMaxLabel, kMax);
    label(kColorLabel, kColor);
    // Series k takes each group's first id plus k; its accessible names number it from 1, so index
    // 2 is called "3".
    for (int k = 0; k < kSeriesCount; ++k) {
        const QString number = QString::number(k + 1);
        auto* visible = placer.put(new QCheckBox(c), kVisible1 + k);
        visible->setAccessibleName(fillIn(language.text(kSeriesVisible), {number}));
        m_visible[size_t(k)] = visible;
        auto* list = placer.put(new QComboBox(c), kSeriesList1 + k);
        list->setAccessibleName(fillIn(language.text(kSeriesChoice), {number}));
        // Screen readers on Linux take a list's chosen item for its name: the
        // description says which list it is.
        list->setAccessibleDescription(list->accessibleName());
        list->setMaxVisibleItems(15);
        m_seriesLists[size_t(k)] = list;
        auto* edit = placer.put(new QLineEdit(c), kMaxEdit1 + k);
        edit->setAlignment(Qt::AlignCenter);
        // The maximum field stays disabled until transferScale or OnVisibleClicked finds the
        // series selected and visible.
        edit->setEnabled(false);
        edit->setAccessibleName(fillIn(language.text(kSeriesMax), {number}));
        // Only what may become a number can be typed; a sign or a point
        // alone is reported when the field is left.
        acceptDecimal(edit);
        whenLeft(edit, [this, k] { OnMaxLeft(k); });
        m_maxEdits[size_t(k)] = edit;
        auto* swatch = placer.put(new ClickableSwatch(c), kSwatch1 + k);
        swatch->setAccessibleName(fillIn(language.text(kSeriesColor), {number}));
        swatch->onClick = [this, k] { OnSwatchClicked(k); };
        m_swatches[size_t(k)] = swatch;
    }
    label(kLineWidthLabel, kTextLineWidth);
    m_lineWidth = placer.put(new QSlider(Qt::Horizontal, c), kLineWidth);
    // Widths 1 to 5 in whole steps, starting at 1 until applyPrefs sets a saved width.
    m_lineWidth->setRange(1, 5);
    m_lineWidth->setValue(1);
    m_lineWidth->setPageStep(1);
    m_lineWidth->setTickPosition(QSlider::TicksBelow);
    m_lineWidth->setAccessibleName(language.text(kTextLineWidth));

    // The lists are filled before their signals are connected, and with signals blocked, so
    // filling starts no recompute.
    fillSeriesLists();
    for (int k = 0; k < kSeriesCount; ++k) {
        connect(m_seriesLists[size_t(k)], &QComboBox::currentIndexChanged, this,
                [this, k] { OnSeriesChanged(k); });
        connect(m_visible[size_t(k)], &QCheckBox::clicked, this,
                [this, k] { OnVisibleClicked(k); });
        connect(m_maxEdits[size_t(k)], &QLineEdit::textEdited, this, [this, k] { OnMaxEdited(k); });
    }
    connect(m_lineWidth, &QSlider::valueChanged, this, &SeriesPanel::OnLineWidth);
}

void SeriesPanel::fillSeriesLists()
{
    // Item 0 means no series, so list index i stands for measurement i-1 and selection -1 for
    // none; prefs and RecomputeSeriesScale subtract 1, applyPrefs and chooseFirstView add it.
    QStringList items{m_language.text(kNoSeries)};
    for (const CListDeviceMeasure& m : device_catalogue::measureEntries()) {
        const char16_t* text = m_language.GetString(unsigned(m.m_nNameId));
        const QString name = device_catalogue::namePart(text);
        // The unit is cut to 127 characters; a name with no unit shows alone, otherwise as "name,
        // unit".
        const QString unit = device_catalogue::unitPart(text).left(127);
        items << (unit.isEmpty() ? name : name + QStringLiteral(", ") + unit);
    }
    for (QComboBox* list : m_seriesLists) {
        const QSignalBlocker block(list);
        list->addItems(items);
        list->setCurrentIndex(0);
    }
}

void SeriesPanel::setColors(const std::array<uint32_t, kSeriesCount>& colors)
{
    for (int k = 0; k < kSeriesCount; ++k) {
        setSwatchColor(m_swatches[size_t(k)], colors[size_t(k)]);
        // Swatch and view get the same colour, so colors() read from the swatches matches what is
        // drawn; nothing is redrawn here.
        m_plot.view().seriesColor[size_t(k)] = colors[size_t(k)];
    }
}

std::array<uint32_t, SeriesPanel::kSeriesCount> SeriesPanel::colors() const
{
    std::array<uint32_t, kSeriesCount> out{};
    for (int k = 0; k < kSeriesCount; ++k)
        out[size_t(k)] = m_swatches[size_t(k)]->color();
    return out;
}

void SeriesPanel::applyPrefs(const DataViewPrefs& prefs)
{
    m_applying = true;
    for (int k = 0; k < kSeriesCount; ++k) {
        const QSignalBlocker block(m_seriesLists[size_t(k)]);
        // Blocked so OnSeriesChanged does not run for each series here; no scale is recomputed and
        // no layer redrawn by applyPrefs itself.
        m_seriesLists[size_t(k)]->setCurrentIndex(prefs.selection[size_t(k)] + 1);
        m_visible[size_t(k)]->setChecked(prefs.visible[size_t(k)]);
        m_plot.view().seriesVisible[size_t(k)] = prefs.visible[size_t(k)];
    }
    setColors(prefs.colors);
    m_lastUsed = prefs.lastUsed;
    // A view remembered before the last use was: its selection is that.
    if (std::all_of(m_lastUsed.begin(), m_lastUsed.end(), [](int32_t s) { return s < 0; }))
        m_lastUsed = prefs.selection;
    // A different width fires OnLineWidth, which redraws the series; m_applying keeps it from
    // emitting viewChanged.
    m_lineWidth->setValue(prefs.lineWidth);
    // Set again because an unchanged slider value fires no signal.
    m_plot.view().lineWidth = prefs.lineWidth;
    m_applying = false;
}

DataViewPrefs SeriesPanel::prefs() const
{
    DataViewPrefs prefs;
    for (int k = 0; k < kSeriesCount; ++k) {
        prefs.selection[size_t(k)] = m_seriesLists[size_t(k)]->currentIndex() - 1;
        prefs.visible[size_t(k)] = m_visible[size_t(k)]->isChecked();
        prefs.colors[size_t(k)] = m_swatches[size_t(k)]->color();
    }
    prefs.lineWidth = m_lineWidth->value();
    prefs.lastUsed = m_lastUsed;
    return prefs;
}

bool SeriesPanel::chooseFirstView()
{
    // Acts only when every selection is empty; a view with any series chosen returns false and
    // changes nothing.
    const DataViewPrefs now = prefs();
    const auto none = [](const std::array<int32_t, kSeriesCount>& s) {
        return std::all_of(s.begin(), s.end(), [](int32_t m) { return m < 0; });
    };
    if (!none(now.selection))
        return false;
    // With no remembered use either, data_view_prefs::kFirstView is taken.
    const auto choice = none(m_lastUsed) ? data_view_prefs::kFirstView : m_lastUsed;
    for (int k = 0; k < kSeriesCount; ++k) {
        const QSignalBlocker block(m_seriesLists[size_t(k)]);
        m_seriesLists[size_t(k)]->setCurrentIndex(choice[size_t(k)] + 1);
        // Series left without a measurement keep their visibility box as it was. The lists are
        // blocked, so no scale is recomputed here; true reports that the selection changed.
        if (choice[size_t(k)] >= 0) {
            m_visible[size_t(k)]->setChecked(true);
            m_plot.view().seriesVisible[size_t(k)] = true;
        }
    }
    m_lastUsed = choice;
    return true;
}

bool SeriesPanel::extendScale(size_t from)
{
    const auto& records = m_plot.records();
    // False when there are no records or extend reports false; the view's scale is then left as it
    // was.
    if (!records || !m_scale.extend(*records, from))
        return false;
    PlotView& view = m_plot.view();
    // Only maxima and minima are copied; divisor and selections stay as the last transferScale set
    // them.
    view.seriesMax = m_scale.plotMax();
    view.seriesMin = m_scale.plotMin();
    // The edits follow the day's maxima, except one the operator typed or
    // is typing in.
    for (int k = 0; k < kSeriesCount; ++k) {
        QLineEdit* edit = m_maxEdits[size_t(k)];
        if (m_scale.selection[size_t(k)] >= 0 && !m_scale.changed(k) && !edit->hasFocus())
            edit->setText(record_options::maximumText(m_scale.maxEdit()[size_t(k)]));
    }
    return true;
}

void SeriesPanel::RecomputeSeriesScale()
{
    for (int k = 0; k < kSeriesCount; ++k)
        m_scale.selection[size_t(k)] = m_seriesLists[size_t(k)]->currentIndex() - 1;
    const auto& records = m_plot.records();
    // Without records the scale is recomputed from an empty vector.
    m_scale.recompute(records ? *records : std::vector<_tagSTRUCT_DATA>{});
    transferScale();
}

void SeriesPanel::transferScale()
{
    PlotView& view = m_plot.view();
    view.seriesMax = m_scale.plotMax();
    view.seriesMin = m_scale.plotMin();
    view.seriesDivisor = m_scale.plotDivisor();
    std::array<int, plot::kSeriesCount> selections{};
    for (int k = 0; k < kSeriesCount; ++k) {
        selections[size_t(k)] = m_scale.selection[size_t(k)];
        QLineEdit* edit = m_maxEdits[size_t(k)];
        edit->setText(record_options::maximumText(m_scale.maxEdit()[size_t(k)]));
        // A maximum can be edited only for a series with a measurement that is also visible.
        edit->setEnabled(m_scale.selection[size_t(k)] >= 0 && m_visible[size_t(k)]->isChecked());
        QPalette pal = edit->palette();
        // A maximum the operator changed is shown on the highlight colour and flagged in the
        // "highlighted" property; otherwise the application's default palette for the field comes
        // back.
        if (m_scale.changed(k))
            pal.setColor(QPalette::Base, color(kHighlightColor));
        else
            pal = QApplication::palette(edit);
        edit->setPalette(pal);
        edit->setProperty("highlighted", m_scale.changed(k));
    }
    m_plot.setSelections(selections);
}

void SeriesPanel::OnSeriesChanged(int k)
{
    const DataViewPrefs now = prefs();
    // prefs() already holds this change; the selection is remembered only when it has some series,
    // so clearing every list keeps the last non-empty one.
    if (std::any_of(now.selection.begin(), now.selection.end(), [](int32_t m) { return m >= 0; }))
        m_lastUsed = now.selection;
    // Any choice, even no series, makes the series visible.
    m_visible[size_t(k)]->setChecked(true);
    m_plot.view().seriesVisible[size_t(k)] = true;
    RecomputeSeriesScale();
    // The scale comes first, since the background's value axes and the series layers are drawn
    // from it.
    m_plot.DrawBackground();
    m_plot.RedrawSeries();
    m_plot.update();
    if (!m_applying)
        emit viewChanged();
}

void SeriesPanel::OnVisibleClicked(int k)
{
    const bool visible = m_visible[size_t(k)]->isChecked();
    m_plot.view().seriesVisible[size_t(k)] = visible;
    // Its value axis comes or goes.
    m_plot.DrawBackground();
    m_plot.update();
    // currentIndex() > 0 is the same test as a selection of 0 or more.
    m_maxEdits[size_t(k)]->setEnabled(visible && m_seriesLists[size_t(k)]->currentIndex() > 0);
    emit viewChanged();
}

void SeriesPanel::OnMaxEdited(int k)
{
    QLineEdit* edit = m_maxEdits[size_t(k)];
    // An emptied field becomes "0" at once; setText does not emit textEdited again, so this runs
    // once.
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    std::array<float, kSeriesCount> edits{};
    // Every field is parsed, not only k, because applyMaxEdits takes them together; one unfinished
    // field makes the whole edit wait.
    for (int j = 0; j < kSeriesCount; ++j) {
        const auto value = record_options::parseMaximum(m_maxEdits[size_t(j)]->text());
        // Still being typed ("-", "."): nothing to take yet.
        if (!value)
            return;
        edits[size_t(j)] = *value;
    }
    // Only when applyMaxEdits reports a change are the maxima copied and the plot redrawn.
    if (m_scale.applyMaxEdits(k, edits)) {
        m_plot.view().seriesMax = m_scale.plotMax();
        // The axis gets other ticks.
        m_plot.DrawBackground();
        m_plot.RedrawSeries();
        m_plot.update();
    }
    // The palette starts from the default each time, so a maximum changed back loses its
    // highlight.
    QPalette pal = QApplication::palette(edit);
    if (m_scale.changed(k))
        pal.setColor(QPalette::Base, color(kHighlightColor));
    edit->setPalette(pal);
    edit->setProperty("highlighted", m_scale.changed(k));
}

void SeriesPanel::OnMaxLeft(int k)
{
    QLineEdit* edit = m_maxEdits[size_t(k)];
    if (record_options::parseMaximum(edit->text()))
        return;
    // The value comes back before the message, so leaving the field for the
    // message box finds nothing more to report.
    edit->setText(record_options::maximumText(m_scale.maxEdit()[size_t(k)]));
    tell(m_prompter, m_language, kCaptionWarning, m_language.text(kNotNumber), PromptIcon::Warning);
}

void SeriesPanel::OnSwatchClicked(int k)
{
    CColorRect* swatch = m_swatches[size_t(k)];
    // The colour the swatch holds afterwards is used and redrawn whether or not the operator
    // changed it.
    swatch->PickColor(m_colors);
    setSwatchColor(swatch, swatch->color());
    m_plot.view().seriesColor[size_t(k)] = swatch->color();
    m_plot.DrawBackground();
    m_plot.RedrawSeries();
    m_plot.update();
    // colorPicked is emitted before viewChanged.
    emit colorPicked();
    emit viewChanged();
}

void SeriesPanel::OnLineWidth(int width)
{
    // Only the series layers are redrawn; the background does not use the line width.
    m_plot.view().lineWidth = width;
    m_plot.RedrawSeries();
    m_plot.update();
    if (!m_applying)
        emit viewChanged();
}
