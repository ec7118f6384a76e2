#pragma once
// Keeps a window's place in the profile: stores it whenever the window is
// hidden or closed, and puts it back, onto a screen that exists, when asked
// (or at the window's first show).

#include <QObject>
#include <QPointer>
#include <QString>

class ProfileStore;
class QWidget;

class WindowPlaceKeeper final : public QObject
{
public:
    enum class Restore { AtFirstShow, WhenAsked };

    // A child of `window`; `profile` must outlive it.
    WindowPlaceKeeper(QWidget* window, ProfileStore& profile, QString key,
                      Restore restore = Restore::AtFirstShow);

    // Moves (and, where it may, sizes) the window to its stored place; false
    // when nothing usable is stored, the window then stays where it is.
    bool restore();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    ProfileStore& m_profile;
    QString m_key;
    Restore m_restore;
    bool m_shown = false;
};
