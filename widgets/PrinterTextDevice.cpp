#include "widgets/PrinterTextDevice.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPalette>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace havenlist {

PrinterTextDevice::PrinterTextDevice(QPagedPaintDevice& device) : device_(device) {}

PrinterTextDevice::~PrinterTextDevice()
{
    if (isOpen())
        painter_.end();
}

QFont PrinterTextDevice::printFont(int dotsPerInchY)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // No ligatures: "fi" prints as two letters, so a listing printed to a file can be searched
    // and copied as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(8.0 * dotsPerInchY / 72.0))));
    return font;
}

bool PrinterTextDevice::open()
{
    if (isOpen())
        return true;
    if (auto* printer = dynamic_cast<QPrinter*>(&device_))
        printer->setDocName(QString());
    if (!painter_.begin(&device_))
        return false;
    // The painter's origin is the top-left corner of the printable area, whose size the
    // device's width and height give in dots.
    width_ = device_.width();
    height_ = device_.height();
    const QFont font = printFont(device_.logicalDpiY());
    painter_.setFont(font);
    painter_.setPen(QGuiApplication::palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font, &device_);
    ascent_ = metrics.ascent();
    lineHeight_ = metrics.ascent() + metrics.descent() + 2;
    top_ = 0;
    pageBreakDue_ = false;
    pending_.clear();
    return true;
}

void PrinterTextDevice::write(const QString& text)
{
    if (isOpen())
        pending_ += text;
}

void PrinterTextDevice::endLine()
{
    if (!isOpen())
        return;
    layOutLine(pending_);
    pending_.clear();
}

void PrinterTextDevice::close()
{
    if (!isOpen())
        return;
    if (!pending_.isEmpty())
        layOutLine(pending_);
    pending_.clear();
    painter_.end();
}

void PrinterTextDevice::layOutLine(const QString& line)
{
    if (line.isEmpty()) {
        drawPiece(line);
        return;
    }
    for (qsizetype from = 0; from < line.size();) {
        const qsizetype length = fittingLength(line, from);
        drawPiece(line.mid(from, length));
        from += length;
    }
}

void PrinterTextDevice::drawPiece(const QString& piece)
{
    // The page break a line called for waits for the next line, so a job never ends on a
    // blank page.
    if (pageBreakDue_) {
        if (betweenPages_)
            betweenPages_();
        device_.newPage();
        top_ = 0;
        pageBreakDue_ = false;
    }
    if (!piece.isEmpty())
        painter_.drawText(QPoint(0, top_ + ascent_), piece);
    const int nextTop = top_ + lineHeight_;
    if (nextTop > height_ - 2 * lineHeight_)
        pageBreakDue_ = true;
    else
        top_ = nextTop;
}

qsizetype PrinterTextDevice::fittingLength(const QString& line, qsizetype from) const
{
    const QFontMetricsF metrics(painter_.font(), &device_);
    const qsizetype rest = line.size() - from;
    const auto fits = [&](qsizetype length) {
        return metrics.horizontalAdvance(line.mid(from, length)) <= width_;
    };
    // Widen in doubling steps, then halve the gap: a long line costs about its length once
    // per printed line, not once per character.
    qsizetype good = 0;
    qsizetype bad = rest + 1;
    for (qsizetype step = 1; step <= rest; step *= 2) {
        if (!fits(step)) {
            bad = step;
            break;
        }
        good = step;
    }
    if (bad == rest + 1 && good < rest) {
        if (fits(rest))
            good = rest;
        else
            bad = rest;
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    // A character wider than the whole line still gets a line of its own, and a surrogate
    // pair is never split.
    qsizetype length = std::max<qsizetype>(good, 1);
    if (line.at(from + length - 1).isHighSurrogate() && from + length < line.size())
        length += (length == 1) ? 1 : -1;
    return length;
}

} // namespace havenlist
