#include "widgets/xled.h"

#include <QPainter>

// The timer starts in the constructor and runs for the lamp's whole life, driving the blinker
// whatever the state.
CXLed::CXLed(QWidget* parent) : QWidget(parent), m_timer(LedBlinker::kTickMs, [this] { tick(); })
{
    accessibility::install();
    m_timer.start();
}

void CXLed::SetStateTexts(const std::array<QString, 4>& texts)
{
    m_stateTexts = texts;
    accessibility::valueChanged(this);
}

QString CXLed::accessibleValue() const
{
    const int s = state();
    return (s >= 0 && s < int(m_stateTexts.size())) ? m_stateTexts[size_t(s)] : QString();
}

// Picture B is loaded only when A is, and the state goes back to Off only when both ids are given.
// With idA of 0 both pictures are left empty.
void CXLed::SetIcons(int idA, int widthA, int heightA, int idB, int widthB, int heightB)
{
    m_a.clear();
    m_b.clear();
    if (idA != 0) {
        m_a.load(idA, QSize(widthA, heightA), devicePixelRatioF());
        if (idB != 0) {
            m_b.load(idB, QSize(widthB, heightB), devicePixelRatioF());
            m_blinker.setState(LedBlinker::Off);
        }
    }
    updateGeometry();
    update();
}

void CXLed::SetState(int state)
{
    // The blinker reports whether the state changed, so a repeated state neither repaints nor
    // notifies.
    if (m_blinker.setState(state)) {
        update();
        accessibility::valueChanged(this);
    }
}

void CXLed::tick()
{
    // Repaints only when the blinker says the picture has changed.
    if (m_blinker.tick())
        update();
}

QSize CXLed::sizeHint() const
{
    // Picture A's size grown to B's; 20 x 20 when A has no valid size.
    return m_a.size().isValid() ? m_a.size().expandedTo(m_b.size()) : QSize(20, 20);
}

void CXLed::paintEvent(QPaintEvent*)
{
    IconPicture& shown = (m_blinker.picture() == LedBlinker::Picture::A) ? m_a : m_b;
    const QPixmap& pixmap = shown.pixmap(devicePixelRatioF());
    // With no picture nothing is painted and the parent's background shows through.
    if (pixmap.isNull())
        return;
    QPainter p(this);
    if (isStale())
        p.setOpacity(0.35); // the lamp fades into the group it sits in
    p.drawPixmap(0, 0, pixmap);
}
