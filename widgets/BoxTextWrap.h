#pragma once

#include <QString>

class QFontMetrics;

namespace havenlist {

// The text broken into lines no wider than `width` pixels in the given font: at blanks where a
// line would run over, and inside a word that is wider than a whole line, so that every
// character shows. A line that needs breaking is broken into as few lines as fit, of even
// widths. Line breaks already in the text stay; nothing else is changed.
QString wrappedToWidth(const QString& text, const QFontMetrics& metrics, int width);

} // namespace havenlist
