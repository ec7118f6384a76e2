#pragma once
// CWaterTank: the animated picture of the pumping station. One reservoir
// (mode 0) or a lower and an upper reservoir (mode 1), each with a wavy
// water surface that creeps towards the level the owner sets, a scale bar
// beside it and up to four level markers that show the sensors' states in
// colour, some of them blinking.
//
// Marker states: 0 hidden; 1 colour 1 (dark green); 2 colour 2 (green);
// 3 blinking colour 1 / colour 2; 4 colour 3 (dark red); 5 colour 4 (red);
// 6 blinking colour 3 / colour 4. Markers: 0 dry run (lower reservoir, only
// in mode 1), 1 bottom level, 2 top level, 3 alarm level.
//
// The scene is 200 x 220 pixels at the control's top left; the rest of the
// control shows the background colour. All decisions are WaterTankState's.

#include "widgets/accessible_value.h"
#include "widgets/state/tick_timer.h"
#include "widgets/state/water_tank_state.h"

#include <QPixmap>
#include <QWidget>
#include <array>

class CWaterTank : public QWidget, public AccessibleValue
{
    Q_OBJECT
public:
    // Marker texts start as "<short name>: 0 k" in `language`.
    explicit CWaterTank(const CLanguage& language, QWidget* parent = nullptr);

    // Renders the two tank pictures; 1 when both are there, otherwise 0 and
    // neither is kept (the tank then draws water, bars and markers only).
    int LoadPictures();
    // Target levels in percent, clamped to 0..100: level 1 is the single or
    // the lower reservoir, level 2 the upper one.
    void SetLevels(int level1, int level2);
    // 1, or 0 for an index outside the four markers.
    int SetMarkerState(int index, int state);
    // At most 63 characters are kept; 0 for a bad index.
    int SetMarkerText(int index, const QString& text);
    // 0 one reservoir, 1 two reservoirs.
    void SetMode(int mode);
    int mode() const { return m_state.mode(); }
    // Background colour (COLORREF) behind the scene.
    void SetBackgroundColor(uint32_t colorref);

    // Connected: levels and markers reset, then the 100 ms animation runs.
    void StartAnimation();
    // Disconnected: animation stopped, levels and markers reset.
    void StopAnimation();
    bool isAnimated() const { return m_timer.isRunning(); }

    const WaterTankState& state() const { return m_state; }

    // One 100 ms animation step. The timer calls it; tests call it directly
    // after switching the timer off.
    void tick();
    void setAutoTick(bool on) { m_timer.setAutomatic(on); }

    QSize sizeHint() const override
    {
        return {WaterTankState::kPictureWidth, WaterTankState::kPictureHeight};
    }

    // The texts of the markers shown now, one after the other.
    QString accessibleValue() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintScene(QImage& image, qreal dpr);

    WaterTankState m_state;
    std::array<QPixmap, 2> m_pictures;
    qreal m_picturesDpr = 0;
    uint32_t m_background;
    TickTimer m_timer;
};
