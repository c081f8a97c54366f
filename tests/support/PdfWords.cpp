/*
 * Runs pdftotext on a PDF, turns its XML into pages of words measured in millimetres, and finds
 * lines and cells among them. read() fills the pages; the lines are not stored but worked out from
 * the words at each call. An index from findLine() therefore fits a list from lines() only when
 * that list was made with the default tolerance.
 */
#include "PdfWords.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <stdexcept>

namespace pdfwords {

namespace {

// A PDF point is 1/72 inch, so 72 points make 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;

QString joined(const QList<Word> &words)
{
    QStringList parts;
    for (const Word &w : words)
        parts << w.text;
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString Line::text() const
{
    return joined(words);
}

QString Line::cell(double left, double right) const
{
    QList<Word> in;
    // The right edge is excluded, so a word centred on the border of two adjoining columns belongs
    // to the right-hand one only.
    for (const Word &w : words)
        if (w.centreX() >= left && w.centreX() < right)
            in << w;
    return joined(in);
}

QList<Word> Line::wordsTouching(double left, double right) const
{
    QList<Word> out;
    for (const Word &w : words)
        if (w.right > left && w.left < right)
            out << w;
    return out;
}

QList<Line> Page::lines(double tolerance) const
{
    QList<Word> sorted = words;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Word &a, const Word &b) { return a.centreY() < b.centreY(); });
    QList<Line> out;
    double centre = 0;
    for (const Word &w : sorted) {
        // Compares with the centre of the line's first word, which does not move as words join.
        // With a tolerance of 0.7, centres 10.0 and 10.6 share a line and 10.8 starts the next.
        if (out.isEmpty() || w.centreY() - centre > tolerance) {
            out.append(Line{w.top, w.bottom, {}});
            centre = w.centreY();
        }
        Line &l = out.last();
        l.words << w;
        l.top = std::min(l.top, w.top);
        l.bottom = std::max(l.bottom, w.bottom);
    }
    for (Line &l : out)
        std::stable_sort(l.words.begin(), l.words.end(),
                         [](const Word &a, const Word &b) { return a.left < b.left; });
    return out;
}

int Page::findLine(const QString &text, int from) const
{
    const QList<Line> all = lines();
    for (int i = std::max(0, from); i < all.size(); ++i)
        if (all[i].text().contains(text))
            return i;
    return -1;
}

QList<Page> read(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // Also fails when the program cannot be started or runs longer than 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            ("pdftotext could not read " + pdfPath + ": " + QString::fromLocal8Bit(p.readAllStandardError()))
                .toStdString());
    QXmlStreamReader xml(p.readAllStandardOutput());
    QList<Page> pages;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            Page page;
            page.width = a.value(QLatin1String("width")).toDouble() * kMmPerPoint;
            page.height = a.value(QLatin1String("height")).toDouble() * kMmPerPoint;
            pages << page;
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            Word w;
            w.left = a.value(QLatin1String("xMin")).toDouble() * kMmPerPoint;
            w.top = a.value(QLatin1String("yMin")).toDouble() * kMmPerPoint;
            w.right = a.value(QLatin1String("xMax")).toDouble() * kMmPerPoint;
            w.bottom = a.value(QLatin1String("yMax")).toDouble() * kMmPerPoint;
            w.text = xml.readElementText();
            pages.last().words << w;
        }
    }
    // The loop also ends on malformed XML, so without this check a cut-off document would pass as
    // a shorter one.
    if (xml.hasError())
        throw std::runtime_error(
            ("unreadable pdftotext output for " + pdfPath + ": " + xml.errorString()).toStdString());
    return pages;
}

} // namespace pdfwords
