#pragma once

class QWidget;

namespace havenlist {

// Installs the accessibility interfaces of the program's own widgets (panels, the string grid,
// windows with parts hidden from assistive technology). Runs by itself when the application
// starts; calling it again does nothing.
void installAccessibility();

// Keeps a widget that only decorates (a shadow copy of a text, a control that never reacts) out
// of what assistive technology reads. It stays on screen exactly as it is.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace havenlist
