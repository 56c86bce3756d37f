#pragma once

class QWidget;

namespace havenlist {

// Places a window at the centre of the primary screen's free area, whatever its parent. Called
// from a showEvent, once the window has its final size and before the window system shows it.
void centreOnScreen(QWidget& window);

} // namespace havenlist
