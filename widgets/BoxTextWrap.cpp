#include "widgets/BoxTextWrap.h"

#include <QFontMetrics>
#include <QStringList>

namespace havenlist {
namespace {

// Breaks one word wider than a line into pieces that each fit, never between the two halves of
// a surrogate pair. The last piece is returned to go on the line it starts.
QString breakLongWord(const QString& word, const QFontMetrics& metrics, int width, QString& out)
{
    QString piece;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const qsizetype length = word[i].isHighSurrogate() && i + 1 < word.size() ? 2 : 1;
        const QString next = word.mid(i, length);
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + next) > width) {
            out += piece;
            out += QLatin1Char('\n');
            piece.clear();
        }
        piece += next;
        i += length - 1;
    }
    return piece;
}

// Fills each line with as many words as fit.
QString wrapGreedily(const QString& line, const QFontMetrics& metrics, int width)
{
    QString out;
    QString current;
    const QStringList words = line.split(QLatin1Char(' '));
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        const QString candidate = w == 0 ? word : current + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) <= width) {
            current = candidate;
            continue;
        }
        if (w > 0 && !current.isEmpty()) {
            out += current;
            out += QLatin1Char('\n');
        }
        current = metrics.horizontalAdvance(word) <= width
                      ? word
                      : breakLongWord(word, metrics, width, out);
    }
    return out + current;
}

// As few lines as the width allows, made as even as they can be: the narrowest width that
// needs no more lines, so that the last line is not one short word left over.
QString wrapLine(const QString& line, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    const qsizetype lines = wrapGreedily(line, metrics, width).count(QLatin1Char('\n'));
    int narrow = 1;
    int wide = width;
    while (narrow < wide) {
        const int middle = narrow + (wide - narrow) / 2;
        if (wrapGreedily(line, metrics, middle).count(QLatin1Char('\n')) <= lines)
            wide = middle;
        else
            narrow = middle + 1;
    }
    return wrapGreedily(line, metrics, wide);
}

} // namespace

QString wrappedToWidth(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = wrapLine(line, metrics, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace havenlist
