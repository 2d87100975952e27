#pragma once

class QWidget;

namespace ui {

// Escape in a side window does what its Hide button does: the window is hidden and keeps
// everything it holds.
void HideOnEscape(QWidget& window);

}  // namespace ui
