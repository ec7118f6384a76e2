#pragma once
// The series panel of the database window: for each of the five series a
// visibility box, the measurement, the maximum edit and the colour swatch,
// and the line width. It owns the series scale and hands scale, colours,
// visibility and width to the plot.

#include "database/data_view_prefs.h"
#include "database/series_scale.h"

#include <QObject>
#include <array>

class CColorRect;
class CGraphMix;
class CLanguage;
class ColorChooser;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace database_window_layout {
class Placer;
}

class SeriesPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeriesCount = SeriesScale::kSeriesCount;

    SeriesPanel(const CLanguage& language, Prompter& prompter, ColorChooser& colors,
                CGraphMix& plot, const database_window_layout::Placer& placer,
                QObject* parent = nullptr);

    // The swatches and the plot take these colours.
    void setColors(const std::array<uint32_t, kSeriesCount>& colors);
    std::array<uint32_t, kSeriesCount> colors() const;
    // The remembered view into the controls and the plot, without a signal.
    void applyPrefs(const DataViewPrefs& prefs);
    DataViewPrefs prefs() const;

    // RecomputeSeriesScale over the records the plot shows.
    void RecomputeSeriesScale();
    // The plot's day grew by its records from `from` on: the scale takes
    // them in (typed maxima stay). True when the plot must be redrawn.
    bool extendScale(size_t from);
    // With no series chosen, chooses the last series used, or the first
    // view's when none was ever used. True when it chose (the caller
    // recomputes the scale).
    bool chooseFirstView();
    const SeriesScale& scale() const { return m_scale; }

signals:
    // A choice the view remembers changed (series, visibility, colour,
    // width); the plot has been updated.
    void viewChanged();
    // A swatch was clicked: the colours are saved with the options.
    void colorPicked();

private:
    void fillSeriesLists();
    void transferScale();
    void OnSeriesChanged(int k);
    void OnVisibleClicked(int k);
    void OnMaxEdited(int k);
    // A maximum edit left with a text that is no number: told once, the
    // edit shows its value again.
    void OnMaxLeft(int k);
    void OnSwatchClicked(int k);
    void OnLineWidth(int width);

    const CLanguage& m_language;
    Prompter& m_prompter;
    ColorChooser& m_colors;
    CGraphMix& m_plot;
    SeriesScale m_scale;
    std::array<QComboBox*, kSeriesCount> m_seriesLists{};
    std::array<QCheckBox*, kSeriesCount> m_visible{};
    std::array<QLineEdit*, kSeriesCount> m_maxEdits{};
    std::array<CColorRect*, kSeriesCount> m_swatches{};
    QSlider* m_lineWidth = nullptr;
    bool m_applying = false;
    std::array<int32_t, kSeriesCount> m_lastUsed{-1, -1, -1, -1, -1};
};
