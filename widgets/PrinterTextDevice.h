#pragma once

#include <QFont>
#include <QPainter>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace havenlist {

// Plain text lines on a printer (or any paged device): one font, lines one below the other from
// the top-left of the printable area, over-wide lines broken after the last character that fits,
// a new page when the next line would come too close to the bottom. Opening starts the job,
// closing ends it; a device destroyed while open ends its job too.
class PrinterTextDevice {
public:
    explicit PrinterTextDevice(QPagedPaintDevice& device);
    ~PrinterTextDevice();
    PrinterTextDevice(const PrinterTextDevice&) = delete;
    PrinterTextDevice& operator=(const PrinterTextDevice&) = delete;

    // Starts the job (empty document name) with its first page; false when the device cannot
    // be opened for output.
    bool open();
    bool isOpen() const { return painter_.isActive(); }
    // Text goes on the current line; only endLine() ends it.
    void write(const QString& text);
    void endLine();
    // Ends the last page and the job; text written since the last line end is printed first.
    void close();

    // Runs each time a page has been finished and the next is about to begin.
    void setBetweenPages(std::function<void()> hook) { betweenPages_ = std::move(hook); }

    // Valid once open: the font's ascent plus descent plus 2 dots.
    int lineHeight() const { return lineHeight_; }
    // The print font: 8 points at the given vertical resolution, in whole dots.
    static QFont printFont(int dotsPerInchY);

private:
    void layOutLine(const QString& line);
    void drawPiece(const QString& piece);
    qsizetype fittingLength(const QString& line, qsizetype from) const;

    QPagedPaintDevice& device_;
    QPainter painter_;
    QString pending_;
    std::function<void()> betweenPages_;
    int width_ = 0;
    int height_ = 0;
    int ascent_ = 0;
    int lineHeight_ = 0;
    int top_ = 0;
    bool pageBreakDue_ = false;
};

} // namespace havenlist
