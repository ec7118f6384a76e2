#include "widgets/xprogress_ctrl.h"

#include "foundation/colorref.h"
#include "foundation/gui/window_colours.h"
#include "widgets/widget_painting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CXProgressCtrl::CXProgressCtrl(QWidget* parent)
    : QWidget(parent), m_background(colorref::rgb(208, 209, 193)), m_bar(colorref::rgb(89, 219, 75))
{
    accessibility::install();
}

QString CXProgressCtrl::accessibleValue() const
{
    if (m_maximum <= 0)
        return QStringLiteral("0 %");
    const long long percent = std::clamp<long long>(100LL * m_value / m_maximum, 0, 100);
    return QStringLiteral("%1 %").arg(percent);
}

void CXProgressCtrl::SetRange(int maximum)
{
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
    accessibility::valueChanged(this);
}

void CXProgressCtrl::SetValue(int value)
{
    m_value = value;
    update();
    accessibility::valueChanged(this);
}

void CXProgressCtrl::SetBackgroundColor(uint32_t colorref)
{
    m_background = colorref;
    update();
}

void CXProgressCtrl::SetBarColor(uint32_t colorref)
{
    m_bar = colorref;
    update();
}

int CXProgressCtrl::fillWidth(int value, int maximum, int clientWidth)
{
    // The scale follows the width the bar has now, so a bar that is resized
    // or given the range it already had still fills correctly; integer
    // arithmetic keeps 250 of 500 on 100 pixels at exactly 50.
    if (maximum <= 0 || value <= 0 || clientWidth <= 0)
        return 0;
    const int64_t w = int64_t(value) * clientWidth / maximum;
    return int(std::min<int64_t>(w, clientWidth));
}

uint32_t CXProgressCtrl::shade(uint32_t c, int row, int height)
{
    // 66 % at the top and bottom rows, 100 % in the middle, linear between.
    const double mid = (height - 1) / 2.0;
    const double f = mid > 0 ? 1.0 - std::abs(row - mid) / mid : 1.0;
    auto part = [&](int full) {
        const int edge = full * 66 / 100;
        return int(std::lround(edge + (full - edge) * std::clamp(f, 0.0, 1.0)));
    };
    return colorref::rgb(part(colorref::red(c)), part(colorref::green(c)), part(colorref::blue(c)));
}

void CXProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), window_colours::fromColorRef(m_background));
    const int w = fillWidth();
    if (w > 0) {
        // Row by row in device pixels, so the shading is smooth at any scale.
        const qreal dpr = devicePixelRatioF();
        const int rows = std::max(1, int(std::lround(height() * dpr)));
        p.save();
        p.scale(1.0 / dpr, 1.0 / dpr);
        const int deviceWidth = int(std::lround(w * dpr));
        for (int y = 0; y < rows; ++y)
            p.fillRect(QRect(0, y, deviceWidth, 1),
                       window_colours::fromColorRef(shade(m_bar, y, rows)));
        p.restore();
    }
    widget_painting::drawSunkenEdge(p, rect());
    if (isStale())
        widget_painting::washOut(p, rect(), window_colours::fromColorRef(m_background));
}
