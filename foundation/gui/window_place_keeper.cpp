#include "foundation/gui/window_place_keeper.h"

#include "foundation/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

WindowPlaceKeeper::WindowPlaceKeeper(QWidget* window, ProfileStore& profile, QString key,
                                     Restore restore)
    : QObject(window), m_window(window), m_profile(profile), m_key(std::move(key)),
      m_restore(restore)
{
    window->installEventFilter(this);
}

bool WindowPlaceKeeper::restore()
{
    if (!m_window)
        return false;
    auto saved = window_place::load(m_profile, m_key);
    if (!saved)
        return false;
    // A window of fixed size keeps its own; its place is what is restored.
    if (m_window->minimumSize() == m_window->maximumSize())
        saved->setSize(m_window->size());
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    const auto placed = window_place::placeOnScreens(*saved, screens);
    if (!placed)
        return false;
    // Client areas on both sides: a frame's size is the window manager's.
    m_window->setGeometry(*placed);
    return true;
}

void WindowPlaceKeeper::save()
{
    // A window never shown has no place of its own yet.
    if (m_window && m_shown)
        window_place::save(m_profile, m_key, m_window->geometry());
}

bool WindowPlaceKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            if (m_restore == Restore::AtFirstShow)
                restore();
        } else if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            save();
        }
    }
    return QObject::eventFilter(watched, event);
}
