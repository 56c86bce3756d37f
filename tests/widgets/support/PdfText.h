#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <ostream>
#include <vector>

// Failure messages show texts, not bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace havenlist::test {

// A line of printed text as pdftotext finds it; positions in points from the page's top-left.
struct PdfLine {
    double left = 0;
    double top = 0;
    QString text; // the line's words joined by single blanks
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfLine> lines;
};

// Reads a PDF back through pdftotext's layout output; empty when it cannot be read.
inline std::vector<PdfPage> readPdf(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({attributes.value(QLatin1String("width")).toDouble(),
                             attributes.value(QLatin1String("height")).toDouble(),
                             {}});
        } else if (xml.name() == QLatin1String("line") && !pages.empty()) {
            pages.back().lines.push_back({attributes.value(QLatin1String("xMin")).toDouble(),
                                          attributes.value(QLatin1String("yMin")).toDouble(),
                                          {}});
        } else if (xml.name() == QLatin1String("word") && !pages.empty() &&
                   !pages.back().lines.empty()) {
            QString& text = pages.back().lines.back().text;
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            // As extracted: a ligature ("fi" drawn as one glyph) would show as its own character.
            text += xml.readElementText();
        }
    }
    return pages;
}

inline QStringList pageTexts(const PdfPage& page)
{
    QStringList texts;
    for (const PdfLine& line : page.lines)
        texts << line.text;
    return texts;
}

} // namespace havenlist::test
