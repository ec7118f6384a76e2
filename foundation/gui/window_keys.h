#pragma once
// The keys every tool window answers the same way: Esc closes it as its
// close box does (a window with something unsaved asks first, in its own
// close handling). Enter still presses nothing: no button is the default.

class QWidget;

namespace window_keys {

void closeOnEscape(QWidget* window);

} // namespace window_keys
