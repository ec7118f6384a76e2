/*
 * Shows the splash. The constructor picks the SVG by language, sizes the borderless dialog to the
 * picture, centres it and arms a single-shot timer. showEvent starts that timer. When it fires,
 * timeUp sets m_timeUp and accepts; until then accept, reject and closeEvent refuse to end the
 * dialog, so it closes once the time has run out.
 */
#include "program/gui/splash_window.h"

#include "foundation/language.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace {

constexpr unsigned kTitleId = 5;

} // namespace

CInitialDlg::CInitialDlg(Language picture, const CLanguage& language,
                         std::chrono::milliseconds showTime, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_picture(picture == Language::English ? QStringLiteral(":/hlc20/splash/splash_en.svg")
                                             : QStringLiteral(":/hlc20/splash/splash_ru.svg")),
      m_renderer(std::make_unique<QSvgRenderer>(m_picture))
{
    setObjectName(QStringLiteral("splash"));
    setWindowTitle(language.text(kTitleId));
    setModal(true);
    // Without a picture the window keeps its own size and shows white.
    if (hasPicture()) {
        const QSize size = m_renderer->defaultSize();
        setFixedSize(size);
        // With no primary screen the dialog stays where the window system puts it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->geometry();
            move(r.x() + r.width() / 2 - size.width() / 2,
                 r.y() + r.height() / 2 - size.height() / 2);
        }
    }
    m_timer.setSingleShot(true);
    m_timer.setInterval(showTime);
    connect(&m_timer, &QTimer::timeout, this, &CInitialDlg::timeUp);
}

CInitialDlg::~CInitialDlg() = default;

bool CInitialDlg::hasPicture() const
{
    return m_renderer->isValid();
}

void CInitialDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // isActive keeps a repeated show from restarting a running timer; m_timeUp keeps a show after
    // the time ran out from arming it again.
    if (!m_timer.isActive() && !m_timeUp)
        m_timer.start();
}

void CInitialDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // White under the picture; with no valid picture the window shows only white.
    p.fillRect(rect(), Qt::white);
    if (hasPicture())
        m_renderer->render(&p, QRectF(QPointF(0, 0), m_renderer->defaultSize()));
}

void CInitialDlg::timeUp()
{
    m_timeUp = true;
    QDialog::accept();
}

// The operator cannot cut the splash short: Enter, Escape and the window
// manager's close button are all ignored until the time is up.
void CInitialDlg::accept()
{
    if (m_timeUp)
        QDialog::accept();
}

void CInitialDlg::reject()
{
    if (m_timeUp)
        QDialog::reject();
}

void CInitialDlg::closeEvent(QCloseEvent* event)
{
    if (m_timeUp)
        QDialog::closeEvent(event);
    else
        event->ignore();
}
